#include "tools/vxsetup/staged_folder.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace vx::setup {
namespace {

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

StagedFolder::StagedFolder(const std::string& dir) : dir_(dir) {
  // The missing folders from the outermost down, so that a failed set-up can
  // take away exactly those it made (and only while they are empty).
  std::vector<fs::path> missing;
  for (fs::path p = dir; !p.empty() && !Exists(p.string()); p = p.parent_path()) {
    missing.insert(missing.begin(), p);
    if (p == p.parent_path()) break;
  }
  for (const fs::path& p : missing) {
    if (::mkdir(p.c_str(), 0777) != 0) return;
    madeFolders_.push_back(p.string());
  }
  std::string staging = dir + "/.vxsetup-new-XXXXXX";
  if (::mkdtemp(staging.data())) staging_ = staging;
}

StagedFolder::~StagedFolder() {
  std::error_code ec;
  if (!staging_.empty()) fs::remove_all(staging_, ec);
  if (committed_) return;
  for (auto it = madeFolders_.rbegin(); it != madeFolders_.rend(); ++it) ::rmdir(it->c_str());
}

bool StagedFolder::Commit(const std::vector<std::string>& folders, const std::vector<std::string>& files,
                          const std::vector<std::string>& dropped, std::string& error) {
  // Each step is a rename inside the folder, undone by the opposite rename.
  struct Move {
    std::string from, to;
  };
  std::vector<Move> done;
  const std::string aside = staging_ + "/.replaced";
  auto fail = [&](const std::string& what) {
    error = what + ": " + std::strerror(errno);
    for (auto it = done.rbegin(); it != done.rend(); ++it) ::rename(it->to.c_str(), it->from.c_str());
    return false;
  };
  for (const std::string& f : folders) {
    const std::string path = dir_ + "/" + f;
    if (Exists(path)) continue;
    if (::mkdir(path.c_str(), 0777) != 0) return fail("cannot make the folder " + path);
    madeFolders_.push_back(path);
  }
  if (::mkdir(aside.c_str(), 0700) != 0) return fail("cannot make the folder " + aside);
  int asideCount = 0;
  auto moveAside = [&](const std::string& f) {
    const std::string path = dir_ + "/" + f;
    if (!Exists(path)) return true;
    const std::string kept = aside + "/" + std::to_string(asideCount++);
    if (::rename(path.c_str(), kept.c_str()) != 0) return false;
    done.push_back({path, kept});
    return true;
  };
  for (const std::string& f : dropped)
    if (!moveAside(f)) return fail("cannot move " + dir_ + "/" + f + " away");
  for (const std::string& f : files) {
    if (!moveAside(f)) return fail("cannot replace " + dir_ + "/" + f);
    const std::string from = staging_ + "/" + f, to = dir_ + "/" + f;
    if (::rename(from.c_str(), to.c_str()) != 0) return fail("cannot put " + to + " in place");
    done.push_back({from, to});
  }
  committed_ = true;
  return true;
}

}  // namespace vx::setup
