#include "platform/os/folder_lock.h"

#include <sys/file.h>

#include <cerrno>

namespace vx {

FolderLockState LockFolder(int fd, bool exclusive) {
  if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) return FolderLockState::Taken;
  if (errno != EWOULDBLOCK) return FolderLockState::Failed;
  // Only an exclusive holder keeps a shared lock out.
  if (!exclusive) return FolderLockState::CommandWorks;
  if (::flock(fd, LOCK_SH | LOCK_NB) != 0)
    return errno == EWOULDBLOCK ? FolderLockState::CommandWorks : FolderLockState::Failed;
  // Shared holders only: programs. The shared lock had to tell so goes again.
  ::flock(fd, LOCK_UN);
  return FolderLockState::ProgramRuns;
}

}  // namespace vx
