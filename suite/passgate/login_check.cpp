#include "suite/passgate/login_check.h"

#include "platform/odbc/odbc_result.h"
#include "shared/sql_text.h"
#include "suite/passgate/password_hash.h"

namespace vx {

LoginOutcome CheckLogin(DatabaseRef& db, const std::string& login, const std::string& password) {
  LoginOutcome outcome;
  if (login.empty()) {
    outcome.verdict = LoginVerdict::WrongLoginOrPassword;
    return outcome;
  }
  QueryResult rows =
      RunQuery(db, "select * from system_password where [登陆名]=" + Quote(login), 1);
  // Accounts not read, whatever the reason, are no answer.
  if (rows.unreachable() || !rows.ok()) return outcome;
  // One hash run whether the account exists or not: the time of a refusal
  // tells nothing of which logins exist. The password is checked first: the
  // account's state is told only to someone who knows its password.
  // A missing account is checked as one whose hash is empty.
  if (!VerifyPassword(rows.atEnd() ? std::string() : rows.text("密码散列"), password)) {
    outcome.verdict = LoginVerdict::WrongLoginOrPassword;
    return outcome;
  }
  if (rows.text("帐号状态") != "正常") {
    outcome.verdict = LoginVerdict::Locked;
    return outcome;
  }
  outcome.verdict = LoginVerdict::Accepted;
  outcome.role = rows.text("角色策略");
  return outcome;
}

std::string LoginVerdictText(LoginVerdict verdict) {
  switch (verdict) {
    case LoginVerdict::Accepted: return "";
    case LoginVerdict::WrongLoginOrPassword: return "登录名或密码错误，请重新输入！";
    case LoginVerdict::Locked: return "对不起，您的帐号已被锁定，谢谢！";
    case LoginVerdict::DatabaseFailed: return "无法读取帐号信息，请与管理员联系！";
  }
  return "";
}

}  // namespace vx
