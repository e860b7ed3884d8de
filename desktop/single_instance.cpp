#include "desktop/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/os/end_program.h"
#include "shared/messages.h"

namespace vx {

std::string SingleInstanceLockPath() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat st {};
  if (runtime && *runtime && ::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode))
    return std::string(runtime) + "/KtVextora.lock";
  return "/tmp/KtVextora-" + std::to_string(::getuid()) + ".lock";
}

bool AcquireInstanceLock(const std::string& path) {
  // O_NOFOLLOW and the owner check keep another user's planted file or link
  // in a shared /tmp from standing in for ours.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_uid != ::getuid() || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  return true;  // the descriptor stays open: the lock lives as long as the process
}

void EnsureSingleInstance() {
  if (AcquireInstanceLock(SingleInstanceLockPath())) return;
  ShowMessage("本程序已经运行！", 0);
  EndProgram(kExitNormal);
}

}  // namespace vx
