#include "platform/os/security_settings.h"

#include "platform/os/ini_file.h"
#include "platform/os/program_folder.h"

namespace vx {

SecuritySettings LoadSecuritySettings() {
  // One reading of the file for the three settings: the data-file password
  // is wanted before every read of a protected file.
  const std::vector<std::optional<std::string>> v = IniReadKeys(
      ProgramPath("sysset.ini"), "security", {"datafile_password", "cipher_key", "admin_login"});
  SecuritySettings s;
  s.datafilePassword = v[0].value_or("kpw4471@trvz80935512bluehaven");
  s.cipherKey = v[1].value_or("rnw2046@zks61738092rnw2046");
  s.adminLogin = v[2].value_or("tovrisk");
  return s;
}

}  // namespace vx
