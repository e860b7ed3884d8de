#pragma once
// Scripted runs sign in without the dialog: the environment variable
// VX_LOGIN_FILE names a file, readable by its owner only, whose first line is
// the login name and whose second line is the password.
#include <optional>
#include <string>

namespace vx {

inline constexpr const char* kScriptedLoginVariable = "VX_LOGIN_FILE";

struct ScriptedCredentials {
  std::string login;
  std::string password;
};

enum class ScriptedLoginState { NotScripted, Refused, Read };

// NotScripted without the variable; Refused (with `why`, never the password)
// when the file is missing, not a regular file of this user, open to group or
// others, or has no login line.
ScriptedLoginState ReadScriptedCredentials(ScriptedCredentials& out, std::string& why);

}  // namespace vx
