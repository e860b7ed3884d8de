#include "tools/vxsetup/folder_reseal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>

#include "platform/datafile/file_key.h"
#include "platform/datafile/protected_value_file.h"
#include "platform/datafile/record_table.h"
#include "platform/os/file_access.h"
#include "platform/os/ini_file.h"
#include "platform/os/program_folder.h"
#include "shared/settings.h"
#include "tools/vxsetup/program_folder_setup.h"

namespace fs = std::filesystem;

namespace vx::setup {
namespace {

// Names beside a file while a new key is put in place.
const char kStagedSuffix[] = ".reseal-new";
const char kKeptSuffix[] = ".reseal-old";

// A protected file of lib/ as read with the folder's secret.
struct ProtectedFile {
  std::string name;    // under lib/
  std::string target;  // the file itself (a link's target)
  bool table = false;
  uint8_t profile = 0;  // the key profile it is sealed with
  std::vector<DataValue> values;
  RecordTableContent content;
};

// The key profile of a protected file from its header; nullopt for any
// other file (a table without password, a file of another kind).
std::optional<uint8_t> ProtectedProfile(const std::string& bytes) {
  if (bytes.size() >= 6 && bytes.compare(0, 5, "VXPV\x01") == 0) return static_cast<uint8_t>(bytes[5]);
  if (bytes.size() >= 7 && bytes.compare(0, 5, "VXRT\x01") == 0 && bytes[5] == 1)
    return static_cast<uint8_t>(bytes[6]);
  return std::nullopt;
}

// The names in the folder `lib`, sorted; false with a message when it cannot
// be listed.
bool NamesIn(const std::string& lib, std::vector<std::string>& names, std::string& error) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(lib, ec)) names.push_back(entry.path().filename().string());
  if (ec) {
    error = "cannot list " + lib + ": " + ec.message();
    return false;
  }
  std::sort(names.begin(), names.end());
  return true;
}

// Reads every protected file under `lib` with `secret`; false with a message
// naming the first one that cannot be read.
bool ReadProtectedFiles(const std::string& lib, const std::string& secret, std::vector<ProtectedFile>& files,
                        std::string& error) {
  std::vector<std::string> names;
  if (!NamesIn(lib, names, error)) return false;
  std::error_code ec;
  for (const std::string& name : names) {
    const std::string path = lib + "/" + name;
    if (name.size() > sizeof kKeptSuffix && name.ends_with(kKeptSuffix)) {
      error = path + " is left from a re-seal that did not end: put it back in place of " +
              name.substr(0, name.size() - (sizeof kKeptSuffix - 1)) + ", or remove it, first";
      return false;
    }
    FileBytes file;
    if (!fs::is_regular_file(path, ec) || ReadWholeFile(path, file) != DataFileStatus::Ok) continue;
    const std::optional<uint8_t> profile = ProtectedProfile(file.bytes);
    if (!profile) continue;
    ProtectedFile f;
    f.name = name;
    f.target = fs::canonical(path, ec).string();
    f.table = file.bytes[3] == 'T';
    f.profile = *profile;
    const DataFileStatus status = f.table ? ReadRecordTable(path, secret, f.content)
                                          : ReadAnyProtectedValues(path, secret, f.values);
    if (ec || status != DataFileStatus::Ok) {
      error = path + " cannot be read with the folder's data-file secret (damaged, or sealed under another)";
      return false;
    }
    files.push_back(std::move(f));
  }
  return true;
}

// Writes `f` at `path` sealed under `secret`: the ordinary writers, which
// leave a file sealed as new files are alone when it holds the same content.
bool WriteSealed(const ProtectedFile& f, const std::string& path, const std::string& secret, bool exists) {
  if (!f.table) return WriteProtectedValues(path, secret, f.values, exists) == DataFileStatus::Ok;
  return (exists || CreateRecordTable(path, f.content.fields, secret, true) == DataFileStatus::Ok) &&
         RewriteRecords(path, secret, f.content.records) == DataFileStatus::Ok;
}

// Seals the files under the secret they have: each is replaced whole on its
// own, and either form opens under that secret.
bool SealInPlace(const std::string& lib, const std::string& secret, const std::vector<ProtectedFile>& files,
                 std::vector<std::string>& sealed, std::string& error) {
  const uint8_t profile = *datafile::FolderSecret(secret).profileForNewFiles();
  for (const ProtectedFile& f : files) {
    if (f.profile == profile) continue;
    if (!WriteSealed(f, lib + "/" + f.name, secret, true)) {
      error = "cannot write " + lib + "/" + f.name;
      return false;
    }
    sealed.push_back(f.name);
  }
  return true;
}

// Makes sysset.ini readable by its owner only when it is not there yet, so
// that the key is never in a file others may read.
bool EnsurePrivateSettingsFile(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) return close(fd) == 0;
  return errno == EEXIST;
}

// The setting that holds a new key while the files are put under it.
const char kPendingKeySetting[] = "datafile_password_pending";

// Seals every file under a new key beside the old ones, puts them in place
// (the old ones kept under another name) and writes the setting; undoes it
// all on the first failure. The new key is written beside the one in use
// before the first file sealed under it is put in place, so that a re-seal
// cut short (a crash, a kill) never leaves files under a key stored nowhere:
// the next re-seal finishes or undoes it (EndCutShortReseal).
bool SealUnderNewKey(const std::string& dir, const std::string& secret, const std::vector<ProtectedFile>& files,
                     std::vector<std::string>& sealed, std::string& error) {
  std::error_code ec;
  auto removeStaged = [&] {
    for (const ProtectedFile& f : files) fs::remove(f.target + kStagedSuffix, ec);
  };
  for (const ProtectedFile& f : files) {
    const std::string staged = f.target + kStagedSuffix;
    struct stat st {};
    fs::remove(staged, ec);
    if (stat(f.target.c_str(), &st) != 0 || !WriteSealed(f, staged, secret, false) ||
        chmod(staged.c_str(), st.st_mode & 07777) != 0) {
      removeStaged();
      error = "cannot write " + staged;
      return false;
    }
  }
  const std::string sysset = dir + "/sysset.ini";
  const bool hadSettings = fs::exists(fs::symlink_status(sysset, ec));
  if (!EnsurePrivateSettingsFile(sysset) || !IniWrite(sysset, "security", kPendingKeySetting, secret)) {
    removeStaged();
    if (!hadSettings) fs::remove(sysset, ec);
    error = "cannot write the new key into " + sysset;
    return false;
  }
  // The old files stay under a name of their own until the setting names
  // the new key.
  size_t placed = 0;
  auto undo = [&](const std::string& why) {
    for (size_t i = 0; i < placed; ++i) rename((files[i].target + kKeptSuffix).c_str(), files[i].target.c_str());
    for (const ProtectedFile& f : files) fs::remove(f.target + kKeptSuffix, ec);
    removeStaged();
    if (hadSettings) IniWrite(sysset, "security", kPendingKeySetting, "");
    else fs::remove(sysset, ec);
    error = why;
    return false;
  };
  for (const ProtectedFile& f : files) {
    const std::string kept = f.target + kKeptSuffix;
    if (link(f.target.c_str(), kept.c_str()) != 0) return undo("cannot keep " + f.target + " while it is replaced");
    if (rename((f.target + kStagedSuffix).c_str(), f.target.c_str()) != 0) {
      fs::remove(kept, ec);
      return undo("cannot put the new " + f.target + " in place");
    }
    ++placed;
  }
  if (!IniWrite(sysset, "security", "datafile_password", secret))
    return undo("cannot write the new key into " + sysset);
  for (const ProtectedFile& f : files) {
    fs::remove(f.target + kKeptSuffix, ec);
    sealed.push_back(f.name);
  }
  // The key is in place: a pending one left behind only ends a later
  // re-seal's look for remains.
  IniWrite(sysset, "security", kPendingKeySetting, "");
  return true;
}

// Ends a re-seal under a new key that was cut short: with the setting
// already naming the new key its remains go (the old files); else the old
// files are put back in place and the folder keeps its secret. Staged files
// never in place go either way. `note` says which, when there was one.
bool EndCutShortReseal(const std::string& dir, const std::string& lib, const std::string& current, std::string& note,
                       std::string& error) {
  const std::string sysset = dir + "/sysset.ini";
  const std::string pending = ReadSetting(sysset, "security", kPendingKeySetting);
  const bool finished = !pending.empty() && pending == current;
  std::vector<std::string> names;
  if (!NamesIn(lib, names, error)) return false;
  std::error_code ec;
  for (const std::string& name : names) {
    const std::string path = lib + "/" + name;
    if (name.ends_with(kStagedSuffix)) {
      fs::remove(path, ec);
      continue;
    }
    if (pending.empty() || name.ends_with(kKeptSuffix)) continue;
    const std::string target = fs::canonical(path, ec).string();
    if (ec) continue;
    fs::remove(target + kStagedSuffix, ec);
    const std::string kept = target + kKeptSuffix;
    if (!fs::exists(fs::symlink_status(kept, ec))) continue;
    // A kept file may still be a second name of the file in place (cut
    // short between the two steps); a rename between two names of one
    // file leaves both, so the kept name is removed after it.
    if (!finished && rename(kept.c_str(), target.c_str()) != 0) {
      error = "cannot put " + kept + " back in place of " + target;
      return false;
    }
    fs::remove(kept, ec);
  }
  if (pending.empty()) return true;
  if (!IniWrite(sysset, "security", kPendingKeySetting, "")) {
    error = "cannot write " + sysset;
    return false;
  }
  note = finished ? "a re-seal under a new key that did not end is finished"
                  : "a re-seal under a new key that did not end is undone: the folder keeps its secret";
  return true;
}

}  // namespace

bool ResealFolder(const ResealOptions& options, std::vector<std::string>& sealed, std::string& error,
                  std::string* ended) {
  std::error_code ec;
  const std::string lib = options.dir + "/lib";
  if (!fs::is_directory(lib, ec)) {
    error = options.dir + " is not a program folder (no lib/)";
    return false;
  }
  ScopedProgramFolder folder(options.dir);
  const std::string current = LoadSecuritySettings().datafilePassword;
  if (!datafile::FolderSecret(current).profileForNewFiles()) {
    error = "the data-file secret of " + ProgramPath("sysset.ini") +
            " starts with \"key:\" but is not \"key:\" and 64 hexadecimal digits";
    return false;
  }
  std::string note;
  if (!EndCutShortReseal(ProgramFolder(), lib, current, note, error)) return false;
  if (ended) *ended = note;
  std::vector<ProtectedFile> files;
  if (!ReadProtectedFiles(lib, current, files, error)) return false;
  if (!options.newKey) return SealInPlace(lib, current, files, sealed, error);
  return SealUnderNewKey(ProgramFolder(), datafile::NewFolderKeySetting(), files, sealed, error);
}

}  // namespace vx::setup
