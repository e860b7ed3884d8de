#include "desktop/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <iostream>

#include "platform/os/end_program.h"
#include "platform/os/start_program.h"
#include "shared/messages.h"

namespace vx {
namespace {

// The private fallback folder: made 0700 when missing; an existing one must be
// a real folder of the user's own that nobody else can write to.
bool UsablePrivateFolder(const std::string& folder) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
         (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The descriptor holding this program's lock (-1 when it holds none).
int g_heldLock = -1;

}  // namespace

std::string SingleInstanceLockPath() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat st {};
  if (runtime && *runtime && ::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode))
    return std::string(runtime) + "/KtVextora.lock";
  const std::string folder = "/tmp/vx-" + std::to_string(::getuid());
  UsablePrivateFolder(folder);  // a folder that is not usable fails the open below
  return folder + "/KtVextora.lock";
}

InstanceLock AcquireInstanceLock(const std::string& path, int* descriptor) {
  // O_NOFOLLOW and the owner check keep another user's planted file or link
  // from standing in for ours.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return InstanceLock::Unavailable;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_uid != ::getuid() || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return InstanceLock::Unavailable;
  }
  if (const int handed = HandedOverDescriptor(fd); handed >= 0) {
    ::close(fd);
    fd = handed;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool held = errno == EWOULDBLOCK;
    ::close(fd);
    return held ? InstanceLock::HeldByOther : InstanceLock::Unavailable;
  }
  if (descriptor) *descriptor = fd;
  return InstanceLock::Taken;  // the descriptor stays open: the lock lives as long as it does
}

void EnsureSingleInstance() {
  const std::string path = SingleInstanceLockPath();
  switch (AcquireInstanceLock(path, &g_heldLock)) {
    case InstanceLock::Taken:
      return;
    case InstanceLock::Unavailable:
      std::cerr << "vx_his: the single-instance lock " << path
                << " cannot be used; starting without it" << std::endl;
      return;
    case InstanceLock::HeldByOther:
      break;
  }
  ShowMessage("本程序已经运行！", 0);
  EndProgram(kExitNormal);
}

int InstanceLockDescriptor() { return g_heldLock; }

}  // namespace vx
