#include "tools/vxsetup/folder_reseal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "platform/datafile/file_key.h"
#include "platform/datafile/protected_value_file.h"
#include "platform/datafile/record_table.h"
#include "platform/os/file_access.h"
#include "platform/os/ini_file.h"
#include "platform/os/program_folder.h"
#include "platform/os/security_settings.h"
#include "shared/settings.h"
#include "tools/vxsetup/folder_lock.h"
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

// Whether the protected file at `path` opens under `secret` (false for a
// file that is none).
bool OpensUnder(const std::string& path, const std::string& secret) {
  FileBytes file;
  if (ReadWholeFile(path, file) != DataFileStatus::Ok) return false;
  const std::optional<uint8_t> profile = ProtectedProfile(file.bytes);
  if (!profile) return false;
  std::vector<DataValue> values;
  RecordTableContent content;
  return file.bytes[3] == 'T' ? ReadRecordTable(path, secret, content) == DataFileStatus::Ok
                              : ReadAnyProtectedValues(path, secret, values) == DataFileStatus::Ok;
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

// Removes `path` when it is there; false with a message when it stays.
bool RemoveIfThere(const std::string& path, const char* what, std::string& error) {
  std::error_code ec;
  if (fs::remove(path, ec) || !ec) return true;
  error = "cannot remove " + path + " (" + what + "): " + ec.message();
  return false;
}

// Seals every file under a new key beside the old ones, puts them in place
// (the old ones kept under another name) and writes the setting. The new key
// is written beside the one in use before the first file sealed under it is
// put in place, so that a re-seal that stops at any step (a crash, a kill, a
// failure) never leaves files under a key stored nowhere: a failure is
// undone at once as the next command would end it (EndCutShortReseal), and
// what cannot be undone is left for the next command to end.
bool SealUnderNewKey(const std::string& dir, const std::string& secret, const std::vector<ProtectedFile>& files,
                     std::vector<std::string>& sealed, std::string& error) {
  std::error_code ec;
  auto removeStaged = [&] {
    for (const ProtectedFile& f : files) fs::remove(f.target + kStagedSuffix, ec);
  };
  for (const ProtectedFile& f : files) {
    const std::string staged = f.target + kStagedSuffix;
    struct stat st {};
    if (stat(f.target.c_str(), &st) != 0 || !RemoveIfThere(staged, "left by a re-seal", error) ||
        !WriteSealed(f, staged, secret, false) || chmod(staged.c_str(), st.st_mode & 07777) != 0) {
      removeStaged();  // what stays is the next command's to take away
      if (error.empty()) error = "cannot write " + staged;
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
  auto undo = [&](const std::string& why) {
    std::vector<std::string> notes;
    std::string undoError;
    if (!EndCutShortReseal(dir, notes, undoError) ||
        (!hadSettings && !RemoveIfThere(sysset, "made for the new key", undoError))) {
      error = why + "; undoing it failed too (" + undoError + "): the next vxsetup command on the folder ends it";
      return false;
    }
    error = why + "; the folder keeps its secret";
    return false;
  };
  for (const ProtectedFile& f : files) {
    const std::string kept = f.target + kKeptSuffix;
    if (link(f.target.c_str(), kept.c_str()) != 0) return undo("cannot keep " + f.target + " while it is replaced");
    if (rename((f.target + kStagedSuffix).c_str(), f.target.c_str()) != 0)
      return undo("cannot put the new " + f.target + " in place");
  }
  if (!IniWrite(sysset, "security", "datafile_password", secret))
    return undo("cannot write the new key into " + sysset);
  // The setting names the new key: what is left of the old files goes, and
  // the pending key with it; either, when it fails, goes with the next
  // command.
  for (const ProtectedFile& f : files) {
    if (!RemoveIfThere(f.target + kKeptSuffix, "the file under the old secret", error)) {
      error = "every protected file is sealed under the new key, which " + sysset + " names, but " + error +
              ": the next vxsetup command on the folder removes it";
      return false;
    }
    sealed.push_back(f.name);
  }
  if (!IniWrite(sysset, "security", kPendingKeySetting, "")) {
    error = "every protected file is sealed under the new key, which " + sysset +
            " names, but the setting " + kPendingKeySetting + " cannot be emptied: the next vxsetup command on "
            "the folder empties it";
    return false;
  }
  return true;
}

}  // namespace

bool EndCutShortReseal(const std::string& dir, std::vector<std::string>& notes, std::string& error) {
  std::error_code ec;
  const std::string lib = dir + "/lib", sysset = dir + "/sysset.ini";
  if (!fs::is_directory(lib, ec)) return true;
  std::vector<std::string> names;
  if (!NamesIn(lib, names, error)) return false;
  const WipedText pending(ReadSetting(sysset, "security", kPendingKeySetting));
  // A staged file, or one being written as one (an earlier release named
  // those NAME.reseal-new.XXXXXX).
  auto isStaged = [](const std::string& name) { return name.find(kStagedSuffix) != std::string::npos; };
  auto isRemains = [&](const std::string& name) { return isStaged(name) || name.ends_with(kKeptSuffix); };
  if (pending.text.empty() && std::none_of(names.begin(), names.end(), isRemains)) return true;

  ScopedProgramFolder folder(dir);
  const WipedText current(std::move(LoadSecuritySettings().datafilePassword));
  const bool finished = !pending.text.empty() && pending.text == current.text;
  // The files a re-seal replaced, each with the name it is kept under
  // beside it: a link's target (where a re-seal writes), or the name in
  // lib/ of a kept file whose file is not there.
  std::vector<std::string> targets;
  for (const std::string& name : names) {
    const std::string path = lib + "/" + name;
    if (isStaged(name)) {
      if (!RemoveIfThere(path, "staged by a re-seal that did not end", error)) return false;
      continue;
    }
    if (name.ends_with(kKeptSuffix)) {
      const std::string base = path.substr(0, path.size() - (sizeof kKeptSuffix - 1));
      if (!fs::exists(fs::symlink_status(base, ec))) targets.push_back(base);
      continue;
    }
    const std::string target = fs::canonical(path, ec).string();
    if (!ec) targets.push_back(target);
  }
  int surplus = 0;
  for (const std::string& target : targets) {
    if (!RemoveIfThere(target + kStagedSuffix, "staged by a re-seal that did not end", error)) return false;
    const std::string kept = target + kKeptSuffix;
    if (!fs::exists(fs::symlink_status(kept, ec))) continue;
    if (pending.text.empty()) {
      // No re-seal of this folder's secret is under way: the kept file is
      // surplus only beside a file that opens under it.
      FileBytes bytes;
      const bool protectedFile = ReadWholeFile(kept, bytes) == DataFileStatus::Ok && ProtectedProfile(bytes.bytes);
      if (!protectedFile || !OpensUnder(target, current.text)) {
        error = kept + " is left from a re-seal that did not end, and " +
                (!protectedFile ? "is no protected file: move it away"
                 : OpensUnder(kept, current.text)
                     ? target + " does not open with the folder's data-file secret, but it does: put it in place of " +
                           target
                     : "neither it nor " + target + " opens with the folder's data-file secret: put the one sealed "
                                                    "under it in place of " + target + " and remove the other") +
                ", first";
        return false;
      }
      ++surplus;
    }
    const bool putBack = !pending.text.empty() && !finished;
    // A kept file may still be a second name of the file in place (cut
    // short between the two steps); a rename between two names of one file
    // leaves both, so the kept name is removed after it.
    if (putBack && rename(kept.c_str(), target.c_str()) != 0) {
      error = "cannot put " + kept + " back in place of " + target + ": " + std::strerror(errno);
      return false;
    }
    if (!RemoveIfThere(kept, "left from a re-seal that did not end", error)) return false;
  }
  if (!pending.text.empty()) {
    if (!IniWrite(sysset, "security", kPendingKeySetting, "")) {
      error = "cannot write " + sysset;
      return false;
    }
    notes.push_back(finished ? "a re-seal under a new key that did not end is finished"
                             : "a re-seal under a new key that did not end is undone: the folder keeps its secret");
  } else if (surplus) {
    notes.push_back("removed the old files a re-seal that did not end kept beside protected files that open with the "
                    "folder's data-file secret");
  }
  return true;
}

bool ResealFolder(const ResealOptions& options, std::vector<std::string>& sealed, std::string& error,
                  std::vector<std::string>* notes) {
  const std::string lib = options.dir + "/lib";
  FolderLock lock;
  std::vector<std::string> ended;
  const bool taken = TakeProgramFolder(lock, options.dir, ended, error);
  if (notes) notes->insert(notes->end(), ended.begin(), ended.end());
  if (!taken) return false;
  ScopedProgramFolder folder(options.dir);
  const WipedText current(std::move(LoadSecuritySettings().datafilePassword));
  if (const std::optional<std::string> fault = SecretSettingFault(current.text, ProgramPath("sysset.ini"))) {
    error = *fault;
    return false;
  }
  std::vector<ProtectedFile> files;
  if (!ReadProtectedFiles(lib, current.text, files, error)) return false;
  if (!options.newKey) return SealInPlace(lib, current.text, files, sealed, error);
  const WipedText key(datafile::NewFolderKeySetting());
  return SealUnderNewKey(ProgramFolder(), key.text, files, sealed, error);
}

}  // namespace vx::setup
