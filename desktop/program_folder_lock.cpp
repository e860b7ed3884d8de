#include "desktop/program_folder_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "platform/os/folder_lock.h"
#include "platform/os/program_folder.h"
#include "platform/os/start_program.h"

namespace vx {
namespace {

int g_folderLock = -1;

}  // namespace

bool HoldProgramFolder() {
  const std::string folder = ProgramFolder();
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  FolderLockState state = FolderLockState::Failed;
  if (fd >= 0) {
    if (const int handed = HandedOverDescriptor(fd); handed >= 0) {
      ::close(fd);
      fd = handed;
    }
    state = LockFolder(fd, false);
  }
  if (state == FolderLockState::Taken) {
    g_folderLock = fd;
    return true;
  }
  const int why = errno;
  if (fd >= 0) ::close(fd);
  if (state == FolderLockState::CommandWorks) return false;
  std::cerr << "vx_his: the program folder " << folder << " cannot be locked (" << std::strerror(why)
            << "); starting without its lock" << std::endl;
  return true;
}

int ProgramFolderLockDescriptor() { return g_folderLock; }

}  // namespace vx
