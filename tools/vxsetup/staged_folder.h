#pragma once
// The new files of a program folder, made in a staging folder of their own
// inside it and put in place together, so that a set-up that fails at any
// step leaves the folder exactly as it was.
#include <string>
#include <vector>

namespace vx::setup {

class StagedFolder {
 public:
  // Makes `dir` (and the parents it lacks) when it is missing, and a new
  // staging folder, readable by its owner only, inside it. ok() tells whether
  // that worked.
  explicit StagedFolder(const std::string& dir);
  // Takes the staging folder away, with whatever Commit moved aside; before a
  // Commit that succeeded, also the folders the constructor made.
  ~StagedFolder();
  StagedFolder(const StagedFolder&) = delete;
  StagedFolder& operator=(const StagedFolder&) = delete;

  // Takes away the staging folders a set-up of `dir` left when it was cut
  // short (a crash, a kill) before it moved anything of the folder's out of
  // place. One that holds such files stops it: false, with a message that
  // says where they are (each under its own path in the folder).
  static bool ClearRemains(const std::string& dir, std::string& error);

  bool ok() const { return !staging_.empty(); }
  // The staging folder: the file that is to become dir/F is made as path()/F.
  const std::string& path() const { return staging_; }

  // Makes the `folders` of dir that are missing, then puts every staged file
  // of `files` (relative names) in place, each replacing what dir held under
  // its name, and moves the `dropped` files of dir away (files that belong
  // to one being replaced). What was replaced or dropped is kept under its
  // own path in the staging folder's ".replaced" and goes when this object
  // does. When any step fails, everything done so far is undone and false
  // comes back with a message in `error`.
  bool Commit(const std::vector<std::string>& folders, const std::vector<std::string>& files,
              const std::vector<std::string>& dropped, std::string& error);

 private:
  std::string dir_, staging_;
  std::vector<std::string> madeFolders_;  // by the constructor, outermost first
  bool committed_ = false;
};

}  // namespace vx::setup
