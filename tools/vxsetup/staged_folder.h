#pragma once
// The new files of a program folder, made in a staging folder of their own
// inside it and put in place together, so that a set-up that fails at any
// step leaves the folder exactly as it was, and one cut short is finished by
// the next command.
#include <string>
#include <vector>

#include "tools/vxsetup/folder_lock.h"

namespace vx::setup {

class StagedFolder {
 public:
  // Makes a new staging folder, readable by its owner only, inside `dir`
  // (which is there), with the folder that what Commit moves out of place
  // goes to, locked as a command locks a program folder. ok() tells whether
  // that worked; failure() says why not.
  explicit StagedFolder(const std::string& dir);
  // Takes the staging folder away, with whatever Commit moved aside; before a
  // Commit that succeeded, also the folders Commit made. One whose Commit
  // could not be undone stays, with everything in it.
  ~StagedFolder();
  StagedFolder(const StagedFolder&) = delete;
  StagedFolder& operator=(const StagedFolder&) = delete;

  // Ends what a set-up of `dir` cut short (a crash, a kill) left there: one
  // that had begun to put its files in place is finished (its new files put
  // in place, what they replace taken away); one that had not is taken away.
  // A staging folder of an earlier release that holds files of the folder
  // moved out stops it: false, with a message that says where they are; so
  // does a program running from what one moved out of place (started from
  // the program file it moved there). `notes` receives a line for each
  // set-up finished.
  static bool EndCutShort(const std::string& dir, std::vector<std::string>& notes, std::string& error);

  bool ok() const { return !staging_.empty(); }
  // A Commit failed and could not be undone: the staging folder stays.
  bool leftForNextCommand() const { return keep_; }
  const std::string& failure() const { return failure_; }
  // The staging folder: the file that is to become dir/F is made as path()/F.
  const std::string& path() const { return staging_; }

  // Makes the `folders` of dir that are missing, then moves the `dropped`
  // files of dir away (files that belong to one being replaced) and puts
  // every staged file of `files` (relative names) in place, each replacing
  // what dir held under its name. What was replaced or dropped is kept under
  // its own path in the staging folder's ".replaced" and goes when this
  // object does. The steps are written into the staging folder before the
  // first of them, for EndCutShort. When a step fails, everything done so far
  // is undone and false comes back with a message in `error`; when the undo
  // fails too, the staging folder stays for the next command to finish, and
  // the message says where the folder's own files are meanwhile.
  bool Commit(const std::vector<std::string>& folders, const std::vector<std::string>& files,
              const std::vector<std::string>& dropped, std::string& error);

 private:
  std::string dir_, staging_, failure_;
  // Held while the staging folder is there: a program started from the
  // program file just before Commit moved it out of place finds itself in
  // that folder, and the lock makes it refuse to run there.
  FolderLock asideLock_;
  std::vector<std::string> madeFolders_;  // by Commit
  bool committed_ = false;
  bool keep_ = false;  // an undo failed: the staging folder holds files of the folder
};

}  // namespace vx::setup
