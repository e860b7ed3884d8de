#pragma once
// One running copy per user: an exclusive lock on a file named after
// KtVextora in the user's runtime folder, taken atomically and held until the
// process ends (the system drops it then, also after a crash) or handed to the
// program its logout starts.
#include <string>

namespace vx {

// $XDG_RUNTIME_DIR/KtVextora.lock; without a runtime folder, the lock file in
// a folder of the user's own under /tmp (/tmp/vx-<uid>/KtVextora.lock), made
// private on first use so that no other user can plant or hold it.
std::string SingleInstanceLockPath();

enum class InstanceLock {
  Taken,        // ours for the rest of the process's life
  HeldByOther,  // another running copy holds it
  Unavailable,  // the file cannot be used (not ours, not a plain file, no access)
};

// Takes the lock at `path` (the one handed over by the program that started
// this one at its logout, when there is one). The descriptor is
// close-on-exec; it goes to `descriptor` when given (the lock lives until it
// is closed), else it stays open for the process's life.
InstanceLock AcquireInstanceLock(const std::string& path, int* descriptor = nullptr);

// Returns only when no other instance runs; otherwise "本程序已经运行！" and the
// program ends with 0. A lock that cannot be used at all does not keep the
// user out: the program starts and says so on standard error.
void EnsureSingleInstance();

// The descriptor that holds the lock EnsureSingleInstance took; -1 while
// none does.
int InstanceLockDescriptor();

}  // namespace vx
