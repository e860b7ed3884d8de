#include "tools/vxsetup/folder_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "platform/datafile/file_key.h"
#include "platform/os/file_access.h"
#include "platform/os/folder_lock.h"
#include "tools/vxsetup/folder_reseal.h"
#include "tools/vxsetup/staged_folder.h"

namespace fs = std::filesystem;

namespace vx::setup {
namespace {

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// Takes away the files that a write cut short left beside the settings
// files of `folder` and beside the data files of its lib/: the files the
// commands write (and no file of anybody else's that happens to be there),
// but not one that a program working on the folder is writing now.
bool RemoveHalfWritten(const std::string& folder, std::vector<std::string>& notes, std::string& error) {
  for (const std::string& dir : {folder, folder + "/lib"}) {
    const bool inLib = dir != folder;
    std::error_code ec;
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
      const std::string name = entry.path().filename().string();
      if (IsWritingName(name) && (inLib || name.starts_with("sysset.ini.") || name.starts_with("systeminfo.ini.")) &&
          entry.is_regular_file(ec) && !entry.is_symlink(ec))
        found.push_back(entry.path());
    }
    if (ec && ec != std::errc::no_such_file_or_directory) {
      error = "cannot list " + dir + ": " + ec.message();
      return false;
    }
    for (const fs::path& path : found) {
      bool removed = false;
      std::string why;
      if (!RemoveAbandonedWriting(path.string(), removed, why)) {
        error = "cannot remove " + path.string() + ", left by a write that did not end: " + why;
        return false;
      }
      if (removed) notes.push_back("removed " + path.string() + ", left by a write that did not end");
    }
  }
  return true;
}

}  // namespace

FolderLock::~FolderLock() {
  if (fd_ < 0) return;
  for (auto it = made_.rbegin(); it != made_.rend(); ++it) ::rmdir(it->c_str());
  ::close(fd_);
}

bool FolderLock::Take(const std::string& dir, bool make, std::string& error) {
  // A set-up that failed takes away the folder it made; one that ran at the
  // same time may have opened it just before: the lock counts only on the
  // folder the path names once it is taken.
  for (int attempt = 0; attempt < 10; ++attempt) {
    if (make) {
      std::vector<fs::path> missing;
      for (fs::path p = dir; !p.empty() && !Exists(p.string()); p = p.parent_path()) {
        missing.insert(missing.begin(), p);
        if (p == p.parent_path()) break;
      }
      for (const fs::path& p : missing) {
        // Its owner's alone, whatever the umask, as the folders a set-up
        // makes inside it.
        if (::mkdir(p.c_str(), 0700) == 0) {
          made_.push_back(p.string());
        } else if (errno != EEXIST) {
          error = "cannot make the folder " + p.string() + ": " + std::strerror(errno);
          return false;
        }
      }
    }
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENOENT && make) continue;
      error = errno == ENOENT || errno == ENOTDIR ? dir + " is not a folder"
                                                   : "cannot open the folder " + dir + ": " + std::strerror(errno);
      return false;
    }
    const FolderLockState state = LockFolder(fd, true);
    if (state != FolderLockState::Taken) {
      const int why = errno;
      ::close(fd);
      // The folders this one made are the other command's now.
      made_.clear();
      switch (state) {
        case FolderLockState::ProgramRuns:
          error = "a program is running from " + dir + ": end it (every program running from the folder) first";
          break;
        case FolderLockState::CommandWorks:
          error = "another vxsetup command is working on " + dir + " now: try again once it has ended";
          break;
        default:
          error = "cannot lock the folder " + dir + ": " + std::strerror(why);
      }
      return false;
    }
    struct stat held {}, named {};
    if (::fstat(fd, &held) == 0 && ::stat(dir.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino) {
      fd_ = fd;
      return true;
    }
    ::close(fd);
  }
  error = "the folder " + dir + " was taken away and made again while this command began: try again";
  return false;
}

bool EndCutShortCommands(const std::string& dir, std::vector<std::string>& notes, std::string& error) {
  return StagedFolder::EndCutShort(dir, notes, error) && RemoveHalfWritten(dir, notes, error) &&
         EndCutShortReseal(dir, notes, error);
}

bool TakeProgramFolder(FolderLock& lock, const std::string& dir, std::vector<std::string>& notes,
                       std::string& error) {
  std::error_code ec;
  if (!fs::is_directory(dir + "/lib", ec)) {
    error = dir + " is not a program folder (no lib/)";
    return false;
  }
  return lock.Take(dir, false, error) && EndCutShortCommands(dir, notes, error);
}

std::optional<std::string> SecretSettingFault(const std::string& secret, const std::string& sysset) {
  const std::optional<std::string> fault = datafile::SecretFault(secret);
  if (!fault) return std::nullopt;
  return "datafile_password in section [security] of " + sysset + " " + *fault;
}

void PrintNotes(const char* command, const std::vector<std::string>& notes) {
  for (const std::string& note : notes) std::cerr << "vxsetup " << command << ": " << note << "\n";
}

bool TakeFolderForCommand(const char* command, FolderLock& lock, const std::string& dir) {
  std::vector<std::string> notes;
  std::string error;
  const bool taken = TakeProgramFolder(lock, dir, notes, error);
  PrintNotes(command, notes);
  if (!taken) std::cerr << "vxsetup " << command << ": " << error << "\n";
  return taken;
}

}  // namespace vx::setup
