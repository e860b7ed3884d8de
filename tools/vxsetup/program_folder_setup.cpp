#include "tools/vxsetup/program_folder_setup.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/datafile/file_key.h"
#include "platform/datafile/protected_value_file.h"
#include "platform/datafile/record_table.h"
#include "platform/os/ini_file.h"
#include "platform/os/program_folder.h"
#include "platform/os/security_settings.h"
#include "shared/error_log.h"
#include "tools/vxsetup/demo_identity.h"
#include "tools/vxsetup/init_database.h"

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

// Writes an ini key only when the file does not have it yet, so that a
// folder set up again keeps what its operator changed.
bool IniDefault(const std::string& path, const char* section, const char* key, const std::string& value) {
  if (IniRead(path, section, key, kAbsent) != kAbsent) return true;
  return IniWrite(path, section, key, value);
}

bool WriteTextFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

ScopedProgramFolder::ScopedProgramFolder(const std::string& dir) : previous_(ProgramFolder()) {
  SetProgramFolder(dir);
}
ScopedProgramFolder::~ScopedProgramFolder() { SetProgramFolder(previous_); }

bool MakeProgramFolder(const FolderSetupOptions& options, std::string& error) {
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

  // Everything this set-up writes; any of them already there stops it first.
  const std::vector<fs::path> deliverables = Deliverables(options.deliverablesFrom);
  const bool copyDeliverables =
      !deliverables.empty() && !fs::equivalent(options.deliverablesFrom, dir, ec);
  std::vector<std::string> files = {"lib/systeminfo.dat", "lib/images.dat", "lib/errorlog.dat",
                                    "help/helpme.htm",    "systeminfo.ini",  "sysset.ini"};
  for (const std::string& f : DatabaseSetupFiles(options)) files.push_back(f);
  if (copyDeliverables)
    for (const fs::path& p : deliverables) files.push_back(p.filename().string());
  if (!options.force) {
    for (const std::string& f : files) {
      if (fs::exists(dir + "/" + f, ec)) {
        error = dir + "/" + f + " is already there (--force replaces it)";
        return false;
      }
    }
  }

  ScopedProgramFolder folder(dir);
  // Every option is checked (and a server's connection tried) before the
  // first file is written, so a refused set-up leaves nothing behind.
  if (!CheckDatabaseSetup(options, dir, error)) return false;

  // What this set-up made that was not there before, taken away again when a
  // later step fails; files it replaced (--force) stay replaced.
  std::vector<std::string> made;
  auto undo = [&](const std::string& why) {
    for (auto it = made.rbegin(); it != made.rend(); ++it) fs::remove(*it, ec);
    error = why;
    return false;
  };
  for (const char* sub : {"", "/lib", "/Recent", "/data", "/help"}) {
    if (fs::exists(dir + sub, ec)) continue;
    if (!fs::create_directory(dir + sub, ec)) {
      // The folder's own parents are made too, and are left: they may hold
      // other things by the time this fails.
      if (*sub || !fs::create_directories(dir, ec)) return undo("cannot make the folder " + dir + sub);
    }
    made.push_back(dir + sub);
  }
  for (const std::string& f : files)
    if (!fs::exists(dir + "/" + f, ec)) made.push_back(dir + "/" + f);

  if (copyDeliverables) {
    for (const fs::path& p : deliverables) {
      fs::copy_file(p, dir + "/" + p.filename().string(), fs::copy_options::overwrite_existing, ec);
      if (ec) return undo("cannot copy " + p.string() + ": " + ec.message());
    }
  }

  // The secrets: a setting that is already there stays; the file is the
  // operator's alone.
  const std::string sysset = dir + "/sysset.ini";
  const SecuritySettings defaults = LoadSecuritySettings();
  if (!IniDefault(sysset, "security", "datafile_password", datafile::NewFolderKeySetting()) ||
      !IniDefault(sysset, "security", "cipher_key", defaults.cipherKey) ||
      !IniDefault(sysset, "security", "admin_login", defaults.adminLogin) ||
      chmod(sysset.c_str(), 0600) != 0)
    return undo("cannot write " + sysset);
  const SecuritySettings security = LoadSecuritySettings();
  const std::string systeminfo = dir + "/systeminfo.ini";
  if (!IniDefault(systeminfo, "erpvexto", "txs", "10") || !IniDefault(systeminfo, "erpvexto", "conmain", "0"))
    return undo("cannot write " + systeminfo);

  const std::vector<DataValue> identity = {
      {DataValue::Text, kDemoSystemName}, {DataValue::Text, kDemoSubtitle}, {DataValue::Bytes, DemoLogoPng()},
      {DataValue::Text, ""},              {DataValue::Text, ""},           {DataValue::Text, ""},
      {DataValue::Text, ""},              {DataValue::Text, ""},           {DataValue::Bytes, DemoBannerPng()},
      {DataValue::Text, ""},              {DataValue::Text, ""},           {DataValue::Bytes, ""}};
  const std::vector<DataValue> images = {
      {DataValue::Bytes, DemoLogoPng()}, {DataValue::Bytes, DemoBannerPng()}, {DataValue::Bytes, DemoPanelPng()}};
  for (const auto& [name, values] : {std::pair{"lib/systeminfo.dat", identity}, std::pair{"lib/images.dat", images}}) {
    if (WriteProtectedValues(dir + "/" + name, security.datafilePassword, values, false) != DataFileStatus::Ok)
      return undo("cannot write " + dir + "/" + name);
  }

  if (CreateRecordTable(dir + "/lib/errorlog.dat", ErrorLogFields(), std::nullopt, options.force) !=
      DataFileStatus::Ok)
    return undo("cannot write " + dir + "/lib/errorlog.dat");

  if (!WriteTextFile(dir + "/help/helpme.htm", kHelpPage)) return undo("cannot write " + dir + "/help/helpme.htm");

  std::string why;
  if (!SetUpDatabase(options, dir, why)) return undo(why);
  return true;
}

}  // namespace vx::setup
