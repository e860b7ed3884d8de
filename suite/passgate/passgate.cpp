// The login module of the suite. Its function 登录 signs a user in, with the
// dialog or from a scripted login file, and on success writes the user to
// lib/userinfo.dat and returns 1; a refused or abandoned login returns 0.
// It opens its own connection from lib/Connect.dat. A database whose accounts
// cannot be read, or a user file that cannot be written, ends the program
// with code 1 (after a message box in the dialog case).
#include <QWidget>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/datafile/protected_value_file.h"
#include "platform/os/end_program.h"
#include "platform/os/program_folder.h"
#include "shared/database_connection.h"
#include "shared/local_files.h"
#include "shared/messages.h"
#include "shared/qt_message_port.h"
#include "shared/settings.h"
#include "shared/sql_operations.h"
#include "suite/passgate/login_check.h"
#include "suite/passgate/login_dialog.h"
#include "suite/passgate/scripted_login.h"

namespace vx {
namespace {

bool WriteUserInfo(DatabaseRef& db, const SignedInUser& user) {
  // Value 1, the platform label, is the system item 平台标签 when there is
  // one; empty (also when it could not be read), the desktop shows the
  // company name instead.
  const std::string label = SelectFieldByKey(db, "system_info", "项目值", "项目", "平台标签").valueOr("");
  const std::vector<DataValue> values = {
      {DataValue::Text, label}, {DataValue::Text, ""}, {DataValue::Text, user.login},
      {DataValue::Text, user.role}, {DataValue::Text, ""}};
  return WriteProtectedValues(ProgramPath("lib/userinfo.dat"),
                              LoadSecuritySettings().datafilePassword, values,
                              /*mustExist=*/false) == DataFileStatus::Ok;
}

// The accounts cannot be read (a damaged or foreign database, a server that
// refuses the query): not a refused login but an error end, as for a
// connection that fails.
[[noreturn]] void EndForUnreadableAccounts() {
  ShowMessage(LoginVerdictText(LoginVerdict::DatabaseFailed), 2);
  EndProgram(kExitError);
}

int SignIn(intptr_t window) {
  DatabaseRef db;
  const bool connected = ConnectDatabase(db) == 1;

  ScriptedCredentials credentials;
  std::string why;
  const ScriptedLoginState scripted = ReadScriptedCredentials(credentials, why);
  if (scripted == ScriptedLoginState::Refused) {
    std::fprintf(stderr, "passgate: scripted login refused: %s\n", why.c_str());
    return 0;
  }
  if (scripted == ScriptedLoginState::NotScripted) {
    // The dialog's own boxes are real ones, titled with the system's name.
    InstallQtMessagePort();
    InitMessageCaption();
  }
  if (!connected) {
    // Not a refused login: the program ends as on any connection that fails,
    // with the same message (on standard error in scripted runs).
    EndForFailedConnection();
  }

  SignedInUser user;
  if (scripted == ScriptedLoginState::Read) {
    const LoginOutcome outcome = CheckLogin(db, credentials.login, credentials.password);
    if (outcome.verdict == LoginVerdict::DatabaseFailed) EndForUnreadableAccounts();
    if (outcome.verdict != LoginVerdict::Accepted) {
      std::fprintf(stderr, "passgate: login refused: %s\n",
                   LoginVerdictText(outcome.verdict).c_str());
      return 0;
    }
    user = {credentials.login, outcome.role};
  } else {
    switch (RunLoginDialog(db, QWidget::find(static_cast<WId>(window)), user)) {
      case LoginDialogEnd::SignedIn: break;
      case LoginDialogEnd::Cancelled: return 0;
      case LoginDialogEnd::DatabaseFailed: EndForUnreadableAccounts();
    }
  }

  // Without the file the program cannot know who signed in: an error end
  // with the file's coded message, as for the other local files.
  if (!WriteUserInfo(db, user)) FailLocalFile("USERW");
  return 1;
}

}  // namespace
}  // namespace vx

extern "C" __attribute__((visibility("default"))) int 登录(intptr_t window,
                                                           const char* /*connectionRef*/,
                                                           const char* /*arg3*/,
                                                           const char* /*arg4*/) {
  return vx::SignIn(window);
}
