#pragma once
// The lock of a program folder: an flock of the folder itself, held through
// an open descriptor of it. Every program that runs from the folder holds it
// shared for its whole life; a vxsetup command that writes the folder holds
// it exclusively. It goes with the last descriptor, however the process ends.

namespace vx {

enum class FolderLockState {
  Taken,         // the descriptor holds it now
  ProgramRuns,   // a program running from the folder holds it (shared)
  CommandWorks,  // a command working on the folder holds it (exclusively)
  Failed,        // it cannot be taken at all (errno says why)
};

// Locks the folder open at `fd` (a descriptor of the folder), shared or
// exclusively, without waiting. An exclusive lock that cannot be had says
// whether programs (shared holders) or a command keep it.
FolderLockState LockFolder(int fd, bool exclusive);

}  // namespace vx
