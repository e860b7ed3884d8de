#pragma once
// The check behind the login dialog: the account row of system_password, its
// state and its password hash.
#include <string>

#include "platform/odbc/database_ref.h"

namespace vx {

enum class LoginVerdict {
  Accepted,
  WrongLoginOrPassword,  // no such account, or the password does not match
  Locked,                // 帐号状态 is not "正常"
  DatabaseFailed,        // the account could not be read
};

struct LoginOutcome {
  LoginVerdict verdict = LoginVerdict::DatabaseFailed;
  std::string role;  // 角色策略 of an accepted account
};

LoginOutcome CheckLogin(DatabaseRef& db, const std::string& login, const std::string& password);

// What the dialog says for a verdict ("" for Accepted).
std::string LoginVerdictText(LoginVerdict verdict);

}  // namespace vx
