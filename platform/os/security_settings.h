#pragma once
// Secrets that the system needs are settings, section [security] of sysset.ini
// in the program folder; without a setting the system's long-standing value is
// used so that existing installations keep working.
#include <string>
#include <utility>

#include "platform/os/file_status.h"

namespace vx {

// The settings file of the program folder that holds them.
inline constexpr char kSecuritySettingsFile[] = "sysset.ini";

// The data-file password of folders whose settings name none.
inline constexpr char kDefaultDataFilePassword[] = "kpw4471@trvz80935512bluehaven";

struct SecuritySettings {
  // The secret of the protected files under lib/: the folder's random key
  // ("key:" and 64 hexadecimal digits, as vxsetup makes it) or a password.
  std::string datafilePassword;
  std::string cipherKey;   // key of the text cipher for stored values
  std::string adminLogin;  // built-in administrator login; empty: none

  SecuritySettings() = default;
  SecuritySettings(const SecuritySettings&) = default;
  SecuritySettings& operator=(const SecuritySettings&) = default;
  // The secrets are wiped from memory when they go.
  ~SecuritySettings();
};

// Overwrites all the memory `text` holds (beyond its length too: what it
// held before it shrank) with zeros, and leaves it empty. For the copies
// of a secret that are made on the way, before they go.
void WipeSecret(std::string& text);

// A copy of a secret that is wiped when it goes.
struct WipedText {
  std::string text;
  WipedText() = default;
  explicit WipedText(std::string t) : text(std::move(t)) {}
  WipedText(const WipedText&) = delete;
  WipedText& operator=(const WipedText&) = delete;
  ~WipedText() { WipeSecret(text); }
};

// The settings as sysset.ini holds them now (read again only when it
// changed); ReadFailed when the file is there but cannot be read (see
// IniReadKeys): the caller reports it, its secrets are never the defaults.
DataFileStatus ReadSecuritySettings(SecuritySettings& out);

}  // namespace vx
