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

const char kStagingPrefix[] = ".vxsetup-new-";
// A staging folder whose set-up put every file in place is renamed to this
// before it is taken away: what it still holds is only what was replaced.
const char kDonePrefix[] = ".vxsetup-done-";
const char kReplaced[] = ".replaced";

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
  std::string staging = dir + "/" + kStagingPrefix + "XXXXXX";
  if (::mkdtemp(staging.data())) staging_ = staging;
}

bool StagedFolder::ClearRemains(const std::string& dir, std::string& error) {
  std::error_code ec;
  std::vector<fs::path> remains;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if ((name.starts_with(kStagingPrefix) || name.starts_with(kDonePrefix)) && entry.is_directory(ec) &&
        !entry.is_symlink(ec))
      remains.push_back(entry.path());
  }
  for (const fs::path& staging : remains) {
    const fs::path replaced = staging / kReplaced;
    const bool done = staging.filename().string().starts_with(kDonePrefix);
    if (!done && fs::exists(replaced, ec) && !fs::is_empty(replaced, ec)) {
      error = replaced.string() + " holds files of " + dir +
              " (each under its own path there) that a set-up which did not end moved out of place: put them "
              "back, or remove " + staging.string() + ", first";
      return false;
    }
    fs::remove_all(staging, ec);
    if (ec) {
      error = "cannot remove " + staging.string() + ", left by a set-up that did not end: " + ec.message();
      return false;
    }
  }
  return true;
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
  const std::string aside = staging_ + "/" + kReplaced;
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
  // Under its own path, so that a set-up cut short leaves each file of the
  // folder where its operator can find it.
  auto moveAside = [&](const std::string& f) {
    const std::string path = dir_ + "/" + f;
    if (!Exists(path)) return true;
    const fs::path kept = fs::path(aside) / f;
    std::error_code ec;
    fs::create_directories(kept.parent_path(), ec);
    if (ec || ::rename(path.c_str(), kept.c_str()) != 0) return false;
    done.push_back({path, kept.string()});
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
  // Every file is in place: from here on what the staging folder holds is
  // only what was replaced, and a later set-up takes it away unasked.
  std::string finished = dir_ + "/" + kDonePrefix + staging_.substr(staging_.size() - 6);
  if (::rename(staging_.c_str(), finished.c_str()) == 0) staging_ = std::move(finished);
  return true;
}

}  // namespace vx::setup
