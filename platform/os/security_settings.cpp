#include "platform/os/security_settings.h"

#include <sodium.h>

#include "platform/os/ini_file.h"
#include "platform/os/program_folder.h"

namespace vx {

SecuritySettings::~SecuritySettings() {
  sodium_memzero(datafilePassword.data(), datafilePassword.size());
  sodium_memzero(cipherKey.data(), cipherKey.size());
}

DataFileStatus ReadSecuritySettings(SecuritySettings& out) {
  // One reading of the file for the three settings: the data-file secret
  // is wanted before every read of a protected file.
  std::vector<std::optional<std::string>> v;
  const DataFileStatus status = IniReadKeys(ProgramPath(kSecuritySettingsFile), "security",
                                            {"datafile_password", "cipher_key", "admin_login"}, v);
  if (status != DataFileStatus::Ok) return status;
  out.datafilePassword = v[0].value_or(kDefaultDataFilePassword);
  out.cipherKey = v[1].value_or("rnw2046@zks61738092rnw2046");
  out.adminLogin = v[2].value_or("tovrisk");
  for (std::optional<std::string>& value : v)
    if (value) sodium_memzero(value->data(), value->size());
  return DataFileStatus::Ok;
}

}  // namespace vx
