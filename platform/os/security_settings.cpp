#include "platform/os/security_settings.h"

#include "platform/os/ini_file.h"
#include "platform/os/program_folder.h"

namespace vx {
namespace {
// Marks a key that is absent, so that an empty value can be told apart.
const char kAbsent[] = "\x01";

std::string Setting(const std::string& ini, const char* key, const char* fallback) {
  std::string v = IniRead(ini, "security", key, kAbsent);
  return v == kAbsent ? std::string(fallback) : v;
}
}  // namespace

SecuritySettings LoadSecuritySettings() {
  const std::string ini = ProgramPath("sysset.ini");
  SecuritySettings s;
  s.datafilePassword = Setting(ini, "datafile_password", "kpw4471@trvz80935512bluehaven");
  s.cipherKey = Setting(ini, "cipher_key", "rnw2046@zks61738092rnw2046");
  s.adminLogin = Setting(ini, "admin_login", "tovrisk");
  return s;
}

}  // namespace vx
