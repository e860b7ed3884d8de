#include "tools/vxsetup/init_database.h"

#include "platform/datafile/protected_value_file.h"
#include "platform/os/security_settings.h"
#include "shared/text_cipher.h"

namespace vx::setup {

std::vector<std::string> DatabaseSetupFiles(const FolderSetupOptions&) { return {"lib/Connect.dat"}; }

bool SetUpDatabase(const FolderSetupOptions& o, const std::string& dir, std::string& error) {
  // Plain values in file order: last connection string, server, database,
  // user, password, port, kind.
  std::string plain[7] = {"",
                          o.server.value_or(""),
                          o.database.value_or(""),
                          o.user.value_or(""),
                          o.password.value_or(""),
                          o.port.value_or(""),
                          o.kind.value_or("")};
  if (o.demo) {
    if (!o.kind) plain[6] = "4";  // a stored connection string
    if (!o.database && plain[6] == "4")
      plain[2] = "DRIVER={SQLite3};Database=" + dir + "/data/his.db;Timeout=5000;";
    if (!o.server) plain[1] = "127.0.0.1";
  }

  const SecuritySettings security = LoadSecuritySettings();
  std::vector<DataValue> values;
  for (const std::string& p : plain) {
    std::optional<std::string> enciphered = EncryptText(p, security.cipherKey);
    if (!enciphered) {
      error = "a connection setting holds a character that code page 936 cannot write";
      return false;
    }
    values.push_back({DataValue::Text, *enciphered});
  }
  if (WriteProtectedValues(dir + "/lib/Connect.dat", security.datafilePassword, values, false) !=
      DataFileStatus::Ok) {
    error = "cannot write " + dir + "/lib/Connect.dat";
    return false;
  }
  return true;
}

}  // namespace vx::setup
