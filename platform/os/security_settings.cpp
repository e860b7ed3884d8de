#include "platform/os/security_settings.h"

#include <sodium.h>

#include "platform/os/ini_file.h"
#include "platform/os/program_folder.h"

namespace vx {

void WipeSecret(std::string& text) {
  text.resize(text.capacity());  // within the memory it holds already
  sodium_memzero(text.data(), text.size());
  text.clear();
}

SecuritySettings::~SecuritySettings() {
  WipeSecret(datafilePassword);
  WipeSecret(cipherKey);
}

DataFileStatus ReadSecuritySettings(SecuritySettings& out) {
  // One reading of the file for the three settings: the data-file secret
  // is wanted before every read of a protected file.
  std::vector<std::optional<std::string>> v;
  const DataFileStatus status = IniReadKeys(ProgramPath(kSecuritySettingsFile), "security",
                                            {"datafile_password", "cipher_key", "admin_login"}, v);
  if (status != DataFileStatus::Ok) return status;
  // Each value is moved into its setting, not copied, and what the setting
  // held before is wiped first.
  auto take = [](std::optional<std::string>& value, std::string& into, const char* fallback) {
    WipeSecret(into);
    if (value) into.swap(*value);
    else into = fallback;
  };
  take(v[0], out.datafilePassword, kDefaultDataFilePassword);
  take(v[1], out.cipherKey, "rnw2046@zks61738092rnw2046");
  take(v[2], out.adminLogin, "tovrisk");
  for (std::optional<std::string>& value : v)
    if (value) WipeSecret(*value);
  return DataFileStatus::Ok;
}

}  // namespace vx
