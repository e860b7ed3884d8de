#pragma once
// One writer of a program folder at a time. Each vxsetup command that writes
// the folder takes its lock exclusively (see platform/os/folder_lock.h) and is
// refused while another command holds it, or a program running from the
// folder holds it shared; then it ends whatever a command cut short left in
// the folder.
#include <optional>
#include <string>
#include <vector>

namespace vx::setup {

class FolderLock {
 public:
  FolderLock() = default;
  // Takes away the folders Take made (while they are empty) unless
  // KeepMadeFolders was called, then lets the lock go.
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Takes the lock of `dir`. With `make`, a missing `dir` is made first (and
  // the parents it lacks), so that two commands that make one folder meet at
  // its lock. False with a message in `error`: a program running from the
  // folder or another command holds the lock, or the folder is missing
  // (without `make`) or cannot be made.
  bool Take(const std::string& dir, bool make, std::string& error);
  void KeepMadeFolders() { made_.clear(); }

 private:
  int fd_ = -1;
  std::vector<std::string> made_;  // outermost first
};

// Ends what a vxsetup command cut short (a crash, a kill) left in the
// program folder `dir`, whose lock this process holds: a set-up is finished
// or its staging folder taken away, a re-seal under a new key is finished or
// undone, and the files that a write left beside the folder's settings files
// and beside the files of its lib/ go. `notes` receives a line for each.
// False with a message in `error` when something left cannot be ended.
bool EndCutShortCommands(const std::string& dir, std::vector<std::string>& notes, std::string& error);

// Takes the lock of the program folder `dir` (without making it; a folder
// without lib/ is none), then ends what a command cut short left there
// (EndCutShortCommands).
bool TakeProgramFolder(FolderLock& lock, const std::string& dir, std::vector<std::string>& notes,
                       std::string& error);

// Why the data-file secret `secret`, the setting of the settings file
// `sysset`, seals nothing, said for the folder's operator; nullopt when it
// seals.
std::optional<std::string> SecretSettingFault(const std::string& secret, const std::string& sysset);

// Writes the notes of what `command` ended before it began, one a line on
// standard error (its standard output is its result).
void PrintNotes(const char* command, const std::vector<std::string>& notes);

// TakeProgramFolder for the command named `command`, which writes what it
// says: its notes, or why it cannot take the folder (then false).
bool TakeFolderForCommand(const char* command, FolderLock& lock, const std::string& dir);

}  // namespace vx::setup
