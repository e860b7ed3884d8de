#include "desktop/program_folder_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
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

// Whether the program folder holds the running program's own file under its
// name.
bool FolderHoldsThisProgram() {
  struct stat running {}, named {};
  return ::stat("/proc/self/exe", &running) == 0 && ::stat(ProgramPath(ProgramFileName()).c_str(), &named) == 0 &&
         running.st_dev == named.st_dev && running.st_ino == named.st_ino;
}

}  // namespace

bool HoldProgramFolder() {
  const std::string folder = ProgramFolder();
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int why = errno;
  FolderLockState state = FolderLockState::Failed;
  if (fd >= 0) {
    if (const int handed = HandedOverDescriptor(fd); handed >= 0) {
      ::close(fd);
      fd = handed;
    }
    state = LockFolder(fd, false);
    why = errno;
  }
  // A command that moved or replaced the program file after the program
  // started and before its lock was taken has made it no longer the
  // folder's program; one that took away the folder the file was moved to
  // leaves neither.
  if (state == FolderLockState::CommandWorks || !FolderHoldsThisProgram()) {
    if (fd >= 0) ::close(fd);
    return false;
  }
  if (state == FolderLockState::Taken) {
    g_folderLock = fd;
    return true;
  }
  if (fd >= 0) ::close(fd);
  std::cerr << "vx_his: the program folder " << folder << " cannot be locked (" << std::strerror(why)
            << "); starting without its lock" << std::endl;
  return true;
}

int ProgramFolderLockDescriptor() { return g_folderLock; }

}  // namespace vx
