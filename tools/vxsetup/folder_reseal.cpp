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

// Reads every protected file under `lib` with `secret`; false with a message
// naming the first one that cannot be read.
bool ReadProtectedFiles(const std::string& lib, const std::string& secret, std::vector<ProtectedFile>& files,
                        std::string& error) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(lib, ec)) names.push_back(entry.path().filename().string());
  if (ec) {
    error = "cannot list " + lib + ": " + ec.message();
    return false;
  }
  std::sort(names.begin(), names.end());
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

// Seals every file under a new key beside the old ones, puts them in place
// (the old ones kept under another name) and writes the setting; undoes it
// all on the first failure.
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
  // The old files stay under a name of their own until the setting names
  // the new key.
  size_t placed = 0;
  auto undo = [&](const std::string& why) {
    for (size_t i = 0; i < placed; ++i) rename((files[i].target + kKeptSuffix).c_str(), files[i].target.c_str());
    for (size_t i = placed; i < files.size(); ++i) fs::remove(files[i].target + kKeptSuffix, ec);
    removeStaged();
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
  const std::string sysset = dir + "/sysset.ini";
  if (!EnsurePrivateSettingsFile(sysset) || !IniWrite(sysset, "security", "datafile_password", secret))
    return undo("cannot write the new key into " + sysset);
  for (const ProtectedFile& f : files) {
    fs::remove(f.target + kKeptSuffix, ec);
    sealed.push_back(f.name);
  }
  return true;
}

}  // namespace

bool ResealFolder(const ResealOptions& options, std::vector<std::string>& sealed, std::string& error) {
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
  std::vector<ProtectedFile> files;
  if (!ReadProtectedFiles(lib, current, files, error)) return false;
  if (!options.newKey) return SealInPlace(lib, current, files, sealed, error);
  return SealUnderNewKey(ProgramFolder(), datafile::NewFolderKeySetting(), files, sealed, error);
}

}  // namespace vx::setup
