#include "tools/vxsetup/program_folder_setup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/datafile/file_key.h"
#include "platform/datafile/protected_value_file.h"
#include "platform/datafile/record_table.h"
#include "platform/os/file_access.h"
#include "platform/os/ini_file.h"
#include "platform/os/program_folder.h"
#include "platform/os/security_settings.h"
#include "shared/error_log.h"
#include "shared/settings.h"
#include "tools/vxsetup/demo_identity.h"
#include "tools/vxsetup/folder_lock.h"
#include "tools/vxsetup/init_database.h"
#include "tools/vxsetup/staged_folder.h"

namespace fs = std::filesystem;

namespace vx::setup {
namespace {

const char kHelpPage[] =
    "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head><meta charset=\"utf-8\"><title>使用帮助</title></head>\n"
    "<body>\n<h1>使用帮助</h1>\n"
    "<p>登录后，在左侧的业务树或工作台中选择模块即可开始工作。</p>\n"
    "<p>“我的模块”列出您常用的模块，可以用其右上方的按钮选择。</p>\n"
    "<p>遇到问题请与系统管理员联系。</p>\n</body>\n</html>\n";

const char kAbsent[] = "\x01";

// Deliverables beside vxsetup: the desktop program and the libraries.
std::vector<fs::path> Deliverables(const std::string& from) {
  std::vector<fs::path> found;
  std::error_code ec;
  if (from.empty() || !fs::is_directory(from, ec)) return found;
  for (const auto& entry : fs::directory_iterator(from, ec)) {
    const fs::path& p = entry.path();
    if (entry.is_regular_file(ec) && (p.filename() == "vx_his" || p.extension() == ".so")) found.push_back(p);
  }
  return found;
}

// The folders of a program folder, each made by init unless it is there.
const std::vector<std::string> kFolders = {"lib", "Recent", "data", "help"};

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// Only a program folder holds one of these.
bool IsProgramFolder(const std::string& dir) {
  for (const char* f :
       {"vx_his", "sysset.ini", "systeminfo.ini", "lib/systeminfo.dat", "lib/Connect.dat", "data/his.db"})
    if (Exists(dir + "/" + f)) return true;
  return false;
}

// True when dir/lib holds a file that is not among `written` (names under dir).
bool KeepsOtherDataFiles(const std::string& dir, const std::vector<std::string>& written) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir + "/lib", ec))
    if (std::find(written.begin(), written.end(), "lib/" + entry.path().filename().string()) == written.end())
      return true;
  return false;
}

// True when `dir` holds nothing but what set-ups of it left (a set-up cut
// short while it made a new folder).
bool HoldsOnlySetUps(const std::string& dir) {
  std::error_code ec;
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    if (!it->path().filename().string().starts_with(".vxsetup-")) return false;
  return !ec;
}

// Writes an ini key only when the file does not have it yet, so that a
// folder set up again keeps what its operator changed.
bool IniDefault(const std::string& path, const char* section, const char* key, const std::string& value) {
  if (ReadSetting(path, section, key, kAbsent) != kAbsent) return true;
  return IniWrite(path, section, key, value);
}

// Makes a new file with `bytes` and the permission bits `mode` (less the
// umask), which it has from its first byte on. False with errno set.
bool WriteNewFile(const std::string& path, const std::string& bytes, mode_t mode) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) return false;
  bool ok = true;
  for (size_t at = 0; ok && at < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = ENOSPC;
    ok = n > 0;
    if (ok) at += static_cast<size_t>(n);
  }
  const int why = errno;
  const bool closed = ::close(fd) == 0;
  if (!ok) errno = why;
  return closed && ok;
}

// ": " and what errno says, or nothing when it says nothing.
std::string Reason() { return errno ? std::string(": ") + std::strerror(errno) : std::string(); }

// Makes `staged` with the bytes of `old` (none when it is missing) and the
// permission bits `mode`, which it has from its first byte on. False with a
// message when `old` is there but cannot be read, or `staged` cannot be
// written.
bool StageFile(const std::string& old, const std::string& staged, mode_t mode, std::string& error) {
  FileBytes read;
  bool missing = false;
  if (ReadWholeFile(old, read, kMaxIniFileSize, &missing) != DataFileStatus::Ok && !missing) {
    error = "cannot read " + old;
    return false;
  }
  errno = 0;
  const bool written = WriteNewFile(staged, read.bytes, mode);
  WipeSecret(read.bytes);  // sysset.ini holds the secrets
  if (written) return true;
  error = "cannot write the copy of " + old + " to be set up (" + staged + ")" + Reason();
  return false;
}

}  // namespace

ScopedProgramFolder::ScopedProgramFolder(const std::string& dir) : previous_(ProgramFolder()) {
  SetProgramFolder(dir);
}
ScopedProgramFolder::~ScopedProgramFolder() { SetProgramFolder(previous_); }

bool MakeProgramFolder(const FolderSetupOptions& options, std::string& error, std::vector<std::string>* notes) {
  std::error_code ec;
  if (options.dir.empty()) {
    error = "no folder given";
    return false;
  }
  const std::string dir = fs::weakly_canonical(fs::absolute(options.dir, ec), ec).string();
  if (ec || dir.empty()) {
    error = "cannot resolve the folder " + options.dir;
    return false;
  }
  if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) {
    error = dir + " is not a folder";
    return false;
  }
  // One vxsetup command on a folder at a time, a folder not made yet
  // included: it is made first, and a failed set-up takes it away again.
  FolderLock lock;
  if (!lock.Take(dir, true, error)) return false;
  // Init writes only into folders of its own: a link would take its files
  // (and a --force that replaces them) somewhere else.
  for (const std::string& sub : kFolders) {
    const fs::file_status st = fs::symlink_status(dir + "/" + sub, ec);
    if (fs::is_symlink(st)) {
      error = dir + "/" + sub + " is a symbolic link: init writes only into folders of the program folder itself";
      return false;
    }
    if (fs::exists(st) && !fs::is_directory(st)) {
      error = dir + "/" + sub + " is not a folder";
      return false;
    }
  }
  if (!options.force && !HoldsOnlySetUps(dir) && !IsProgramFolder(dir)) {
    error = dir + " holds other things and is no program folder (--force sets one up in it all the same)";
    return false;
  }
  std::vector<std::string> ended;
  const bool endedAll = EndCutShortCommands(dir, ended, error);
  if (notes) notes->insert(notes->end(), ended.begin(), ended.end());
  if (!endedAll) return false;
  // A secret that seals nothing would seal every new file so.
  {
    const WipedText secret(ReadSetting(dir + "/sysset.ini", "security", "datafile_password", kAbsent));
    if (secret.text != kAbsent) {
      if (const std::optional<std::string> fault = SecretSettingFault(secret.text, dir + "/sysset.ini")) {
        error = *fault + ": give the secret the folder's files are sealed under, or remove the line";
        return false;
      }
    }
  }

  // Everything this set-up writes; without --force, any of them already
  // there stops it first. The embedded database the folder has stays.
  const std::vector<fs::path> deliverables = Deliverables(options.deliverablesFrom);
  const bool copyDeliverables =
      !deliverables.empty() && !fs::equivalent(options.deliverablesFrom, dir, ec);
  std::vector<std::string> files = {"lib/systeminfo.dat", "lib/images.dat", "lib/errorlog.dat",
                                    "help/helpme.htm",    "systeminfo.ini",  "sysset.ini"};
  for (const std::string& f : DatabaseSetupFiles(options, dir)) files.push_back(f);
  if (copyDeliverables)
    for (const fs::path& p : deliverables) files.push_back(p.filename().string());
  if (!options.force) {
    for (const std::string& f : files) {
      if (Exists(dir + "/" + f)) {
        error = dir + "/" + f + " is already there (--force replaces it)";
        return false;
      }
    }
  }
  // The error log holds what befell the folder's users: one that is there
  // stays, as the rows of the database do.
  const bool makesErrorLog = !Exists(dir + "/lib/errorlog.dat");
  std::vector<std::string> placed;
  for (const std::string& f : files)
    if (makesErrorLog || f != "lib/errorlog.dat") placed.push_back(f);

  {
    ScopedProgramFolder folder(dir);
    // Every option is checked (and a database's connection tried) before
    // the first file is written.
    if (!CheckDatabaseSetup(options, dir, error)) return false;
  }

  // The new files are made beside the folder's own and put in place only
  // when every one of them is ready: a set-up that fails leaves the folder
  // as it was (and a folder it made goes again).
  StagedFolder stage(dir);
  if (!stage.ok()) {
    error = stage.failure();
    return false;
  }
  const std::string staged = stage.path();
  auto fail = [&](const std::string& why) {
    error = why + Reason();
    return false;
  };
  for (const char* sub : {"lib", "data", "help"}) {
    errno = 0;
    if (::mkdir((staged + "/" + sub).c_str(), 0700) != 0) return fail("cannot make the folder " + staged + "/" + sub);
  }
  if (copyDeliverables) {
    for (const fs::path& p : deliverables) {
      fs::copy_file(p, staged + "/" + p.filename().string(), ec);
      if (ec) {
        error = "cannot copy " + p.string() + " into the folder: " + ec.message();
        return false;
      }
    }
  }

  // The ini files start as the folder's own, so that the settings already
  // there stay; the staged folder is the program folder meanwhile, so that
  // the new files are made with the settings the folder will have.
  ScopedProgramFolder folder(staged);
  const std::string sysset = staged + "/sysset.ini";
  const std::string systeminfo = staged + "/systeminfo.ini";
  if (!StageFile(dir + "/sysset.ini", sysset, 0600, error) ||
      !StageFile(dir + "/systeminfo.ini", systeminfo, 0666, error))
    return false;

  // The secrets: a setting that is already there stays; the file is the
  // operator's alone.
  errno = 0;
  {
    const SecuritySettings security = LoadSecuritySettings();
    // A new folder gets a random key of its own; one whose lib/ keeps files
    // this set-up does not write (the login's, the picture caches) keeps the
    // secret they are sealed under.
    const WipedText secret(KeepsOtherDataFiles(dir, files) ? security.datafilePassword
                                                           : datafile::NewFolderKeySetting());
    if (!IniDefault(sysset, "security", "datafile_password", secret.text) ||
        !IniDefault(sysset, "security", "cipher_key", security.cipherKey) ||
        !IniDefault(sysset, "security", "admin_login", security.adminLogin))
      return fail("cannot write the new " + dir + "/sysset.ini");
  }
  if (!IniDefault(systeminfo, "erpvexto", "txs", "10") || !IniDefault(systeminfo, "erpvexto", "conmain", "0"))
    return fail("cannot write the new " + dir + "/systeminfo.ini");
  const WipedText password(std::move(LoadSecuritySettings().datafilePassword));

  const std::vector<DataValue> identity = {
      {DataValue::Text, kDemoSystemName}, {DataValue::Text, kDemoSubtitle}, {DataValue::Bytes, DemoLogoPng()},
      {DataValue::Text, ""},              {DataValue::Text, ""},           {DataValue::Text, ""},
      {DataValue::Text, ""},              {DataValue::Text, ""},           {DataValue::Bytes, DemoBannerPng()},
      {DataValue::Text, ""},              {DataValue::Text, ""},           {DataValue::Bytes, ""}};
  const std::vector<DataValue> images = {
      {DataValue::Bytes, DemoLogoPng()}, {DataValue::Bytes, DemoBannerPng()}, {DataValue::Bytes, DemoPanelPng()}};
  for (const auto& [name, values] : {std::pair{"lib/systeminfo.dat", identity}, std::pair{"lib/images.dat", images}}) {
    errno = 0;
    if (WriteProtectedValues(staged + "/" + name, password.text, values, false) != DataFileStatus::Ok)
      return fail("cannot write the new " + dir + "/" + name);
  }
  errno = 0;
  if (makesErrorLog &&
      CreateRecordTable(staged + "/lib/errorlog.dat", ErrorLogFields(), std::nullopt) != DataFileStatus::Ok)
    return fail("cannot write the new " + dir + "/lib/errorlog.dat");
  errno = 0;
  if (!WriteNewFile(staged + "/help/helpme.htm", kHelpPage, 0666))
    return fail("cannot write the new " + dir + "/help/helpme.htm");

  if (!SetUpDatabase(options, dir, staged, error)) return false;
  const bool inPlace = SetsUpDatabaseInPlace(options, dir);
  if (stage.Commit(kFolders, placed, DatabaseReplacedFiles(options, dir), error)) {
    lock.KeepMadeFolders();
    return true;
  }
  // A database worked on where it is was set up before the folder's files
  // were put in place, and stays set up: the operator is told, so that a
  // next init does not come as a surprise.
  if (inPlace && !stage.leftForNextCommand())
    error += IsServerEngine(options) ? " (the database on the server is set up already; the folder is as it was)"
                                     : " (its database " + dir + "/data/his.db is set up already; the folder's other "
                                       "files are as they were)";
  return false;
}

}  // namespace vx::setup
