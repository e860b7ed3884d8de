#pragma once
// One running copy per user: an exclusive lock on a file named after
// KtVextora in the user's runtime folder, taken atomically and held until the
// process ends (the system drops it then, also after a crash).
#include <string>

namespace vx {

// $XDG_RUNTIME_DIR/KtVextora.lock, or /tmp/KtVextora-<uid>.lock without one.
std::string SingleInstanceLockPath();

// Takes the lock at `path` for the rest of the process's life: true when
// taken, false when another process holds it (or the file is not the user's
// own). The descriptor is close-on-exec, so a restarted program can take it.
bool AcquireInstanceLock(const std::string& path);

// Returns only when no other instance runs; otherwise "本程序已经运行！" and the
// program ends with 0.
void EnsureSingleInstance();

}  // namespace vx
