#pragma once
// Secrets that the system needs are settings, section [security] of sysset.ini
// in the program folder; without a setting the system's long-standing value is
// used so that existing installations keep working.
#include <string>

namespace vx {

struct SecuritySettings {
  std::string datafilePassword;  // password of the protected files under lib/
  std::string cipherKey;         // key of the text cipher for stored values
  std::string adminLogin;        // built-in administrator login; empty: none
};

// Read anew on every call (the ini file is small and may change).
SecuritySettings LoadSecuritySettings();

}  // namespace vx
