#include "tools/vxsetup/staged_folder.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "platform/os/file_access.h"

namespace fs = std::filesystem;

namespace vx::setup {
namespace {

const char kStagingPrefix[] = ".vxsetup-new-";
// A staging folder whose set-up put every file in place is renamed to this
// before it is taken away: what it still holds is only what was replaced.
const char kDonePrefix[] = ".vxsetup-done-";
const char kReplaced[] = ".replaced";
// The steps of a Commit, one a line ("folder NAME", "drop NAME", "put
// NAME"): a staging folder that holds them had begun to put its files in
// place, and the next command finishes that.
const char kSteps[] = ".steps";

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

std::string Why() { return std::strerror(errno); }

struct Step {
  std::string kind, name;
};

struct Move {
  std::string from, to;
};

// Does the steps not done yet: a folder missing is made, a dropped file not
// yet aside is moved aside, a staged file still staged takes its place (what
// was there moved aside first). Every move is added to `moves` and every
// folder made to `made`. False with a message at the first step that fails.
bool RunSteps(const std::string& dir, const std::string& staging, const std::vector<Step>& steps,
              std::vector<Move>& moves, std::vector<std::string>& made, std::string& error) {
  const std::string aside = staging + "/" + kReplaced;
  auto move = [&](const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return false;
    moves.push_back({from, to});
    return true;
  };
  // Under its own path, so that each file of the folder is where its
  // operator can find it meanwhile.
  auto moveAside = [&](const std::string& f) {
    const fs::path kept = fs::path(aside) / f;
    std::error_code ec;
    fs::create_directories(kept.parent_path(), ec);
    if (ec) errno = ec.value();
    return !ec && move(dir + "/" + f, kept.string());
  };
  if (!Exists(aside) && ::mkdir(aside.c_str(), 0700) != 0) {
    error = "cannot make the folder " + aside + ": " + Why();
    return false;
  }
  for (const Step& s : steps) {
    const std::string path = dir + "/" + s.name, staged = staging + "/" + s.name, kept = aside + "/" + s.name;
    // Every name stays inside the folder.
    const fs::path name(s.name);
    if (name.empty() || name.is_absolute() || std::find(name.begin(), name.end(), "..") != name.end()) {
      error = "the steps in " + staging + " name " + s.name + ", which is no file of the folder";
      return false;
    }
    if (s.kind == "folder") {
      if (Exists(path)) continue;
      if (::mkdir(path.c_str(), 0700) != 0) {
        error = "cannot make the folder " + path + ": " + Why();
        return false;
      }
      made.push_back(path);
    } else if (s.kind == "drop") {
      if (Exists(kept) || !Exists(path)) continue;
      if (!moveAside(s.name)) {
        error = "cannot move " + path + " away: " + Why();
        return false;
      }
    } else if (s.kind == "put") {
      if (!Exists(staged)) continue;  // in place already
      if (Exists(path)) {
        if (Exists(kept)) {
          error = "cannot put " + path + " in place: it is there, and so is what it replaced (" + kept + ")";
          return false;
        }
        if (!moveAside(s.name)) {
          error = "cannot replace " + path + ": " + Why();
          return false;
        }
      }
      if (!move(staged, path)) {
        error = "cannot put " + path + " in place: " + Why();
        return false;
      }
    } else {
      error = "the steps in " + staging + " are not those of this release";
      return false;
    }
  }
  return true;
}

// Takes away a staging folder whose set-up has ended, with what it replaced.
bool RemoveStaging(const std::string& staging, std::string& error) {
  std::error_code ec;
  fs::remove_all(staging, ec);
  if (!ec) return true;
  error = "cannot remove " + staging + ", left by a set-up that did not end: " + ec.message();
  return false;
}

// True when `folder` holds anything but folders (or cannot be looked into).
bool HoldsFiles(const fs::path& folder) {
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(folder, ec))) return false;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (!it->is_directory(ec) || it->is_symlink(ec)) return true;
  return bool(ec);
}

}  // namespace

StagedFolder::StagedFolder(const std::string& dir) : dir_(dir) {
  std::string staging = dir + "/" + kStagingPrefix + "XXXXXX";
  if (!::mkdtemp(staging.data())) {
    failure_ = "cannot make a staging folder in " + dir + ": " + Why();
    return;
  }
  const std::string aside = staging + "/" + kReplaced;
  if (::mkdir(aside.c_str(), 0700) != 0)
    failure_ = "cannot make the folder " + aside + ": " + Why();
  else if (asideLock_.Take(aside, false, failure_))
    staging_ = staging;
  if (staging_.empty()) {
    std::error_code ec;
    fs::remove_all(staging, ec);
  }
}

bool StagedFolder::EndCutShort(const std::string& dir, std::vector<std::string>& notes, std::string& error) {
  std::error_code ec;
  std::vector<fs::path> remains;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if ((name.starts_with(kStagingPrefix) || name.starts_with(kDonePrefix)) && entry.is_directory(ec) &&
        !entry.is_symlink(ec))
      remains.push_back(entry.path());
  }
  if (ec) {
    error = "cannot list " + dir + ": " + ec.message();
    return false;
  }
  for (const fs::path& staging : remains) {
    const std::string path = staging.string();
    // Nothing of it goes while a program runs from what it moved aside.
    FolderLock aside;
    if (Exists(path + "/" + kReplaced) && !aside.Take(path + "/" + kReplaced, false, error)) return false;
    if (staging.filename().string().starts_with(kDonePrefix)) {
      if (!RemoveStaging(path, error)) return false;
      continue;
    }
    FileBytes steps;
    bool missing = false;
    if (ReadWholeFile(path + "/" + kSteps, steps, kMaxDataFileSize, &missing) != DataFileStatus::Ok) {
      if (!missing) {
        error = "cannot read " + path + "/" + kSteps + ", left by a set-up that did not end";
        return false;
      }
      // Cut short before its first step: it moved nothing of the folder's.
      // An earlier release wrote no steps: what it moved out is the
      // operator's to put back.
      if (HoldsFiles(staging / kReplaced)) {
        error = (staging / kReplaced).string() + " holds files of " + dir +
                " (each under its own path there) that a set-up which did not end moved out of place: put them "
                "back, or remove " + path + ", first";
        return false;
      }
      if (!RemoveStaging(path, error)) return false;
      continue;
    }
    std::vector<Step> list;
    std::istringstream lines(steps.bytes);
    for (std::string line; std::getline(lines, line);) {
      const size_t space = line.find(' ');
      list.push_back({line.substr(0, space), space == std::string::npos ? std::string() : line.substr(space + 1)});
    }
    std::vector<Move> moves;
    std::vector<std::string> made;
    if (!RunSteps(dir, path, list, moves, made, error)) {
      error = "cannot finish the set-up of " + dir + " that did not end: " + error;
      return false;
    }
    if (!RemoveStaging(path, error)) return false;
    notes.push_back("a set-up of " + dir + " that did not end is finished: its new files are in place");
  }
  return true;
}

StagedFolder::~StagedFolder() {
  if (keep_) return;
  std::error_code ec;
  if (!staging_.empty()) fs::remove_all(staging_, ec);
  if (committed_) return;
  for (auto it = madeFolders_.rbegin(); it != madeFolders_.rend(); ++it) ::rmdir(it->c_str());
}

bool StagedFolder::Commit(const std::vector<std::string>& folders, const std::vector<std::string>& files,
                          const std::vector<std::string>& dropped, std::string& error) {
  std::vector<Step> steps;
  std::string written;
  for (const auto& [kind, names] : {std::pair{"folder", &folders}, {"drop", &dropped}, {"put", &files}}) {
    for (const std::string& name : *names) {
      if (name.find('\n') != std::string::npos) {
        error = "cannot put a file whose name holds a line break in place: " + name;
        return false;
      }
      steps.push_back({kind, name});
      written += std::string(kind) + " " + name + "\n";
    }
  }
  const std::string stepsFile = staging_ + "/" + kSteps;
  if (ReplaceFile(stepsFile, written, false) != DataFileStatus::Ok) {
    error = "cannot write " + stepsFile + ": " + Why();
    return false;
  }
  // From here on a set-up cut short is finished by the next command.
  std::vector<Move> moves;
  if (!RunSteps(dir_, staging_, steps, moves, madeFolders_, error)) {
    // Each move is undone by the opposite one, the last first.
    std::string undoFailed;
    for (auto it = moves.rbegin(); it != moves.rend(); ++it)
      if (::rename(it->to.c_str(), it->from.c_str()) != 0 && undoFailed.empty())
        undoFailed = it->to + " cannot go back to " + it->from + ": " + Why();
    if (undoFailed.empty()) {
      if (::unlink(stepsFile.c_str()) == 0) return false;
      keep_ = true;
      error += " (the folder is as it was, but " + stepsFile + " cannot be removed: " + Why() +
               "; remove " + staging_ + " before the next vxsetup command on the folder, which would put the "
               "new files in place)";
      return false;
    }
    // The staging folder stays, steps and all: the next command finishes
    // what this one began.
    keep_ = true;
    error += "; undoing it failed too (" + undoFailed + "): the files of " + dir_ + " that were moved out are under " +
             staging_ + "/" + kReplaced + " (each under its own path), and the next vxsetup command on the folder "
             "puts the new files in place";
    return false;
  }
  committed_ = true;
  // Every file is in place: from here on what the staging folder holds is
  // only what was replaced, and a later command takes it away unasked.
  std::string finished = dir_ + "/" + kDonePrefix + staging_.substr(staging_.size() - 6);
  if (::rename(staging_.c_str(), finished.c_str()) == 0) staging_ = std::move(finished);
  return true;
}

}  // namespace vx::setup
