/*
 * Builds the shared insert, update, delete and select statements from the caller's pieces and runs
 * them through RunWrite or FirstValue. RunWrite calls the test hook, refuses a table name that
 * fails IsSafeIdentifier, and runs the statement. Failed inserts and updates go to
 * ReportFailedWrite, which logs them and shows the error dialog. While a transaction is open it
 * instead holds the first failure in HeldFailure until ShowHeldWriteFailure takes it. Reads check
 * for an unreachable result before anything else, so an outage stays distinct from an empty value.
 */
#include "shared/sql_operations.h"

#include <utility>

#include "platform/odbc/odbc_connection.h"
#include "platform/odbc/odbc_diagnostics.h"
#include "shared/error_log.h"
#include "shared/local_files.h"
#include "shared/messages.h"
#include "shared/number_text.h"
#include "shared/outage.h"
#include "shared/settings.h"
#include "shared/sql_text.h"

namespace vx {
namespace {

const char kWriteFailedMessage[] = "系统在执行存储中遇到了一个问题导致无法继续，请联系相关技术人员。";

// Only A to Z are folded, so logins that differ only in the case of non-ASCII letters still
// compare unequal.
std::string AsciiLower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

bool IsBlank(const std::string& s) {
  return s.find_first_not_of(" \t\r\n") == std::string::npos;
}

// A function-local static, made on first use and shared by every write.
WriteHook& Hook() {
  static WriteHook hook;
  return hook;
}

// Runs a write; a refused table name fails like a statement the engine
// rejected.
bool RunWrite(DatabaseRef& ref, const std::string& table, const std::string& statement,
              Resend resend = Resend::IfNothingRan) {
  // The hook runs before the name check, so it also sees writes that are then refused.
  if (Hook()) Hook()(ref, table);
  if (!IsSafeIdentifier(table)) {
    // The count of changed rows is set to -1 so that the connection does not keep the count of an
    // earlier write after a refusal.
    ref.lastAffectedRows = -1;
    SetDatabaseMessage(ref, "refused table name: " + table);
    return false;
  }
  return RunStatement(ref, statement, resend).ok;
}

// The error dialog of the first write that failed inside a transaction, shown
// once the transaction has ended.
std::optional<std::string>& HeldFailure() {
  static std::optional<std::string> details;
  return details;
}

// Logs a failed insert or update and shows the error dialog with the
// statement and what the driver said about it. Inside a transaction the
// dialog waits until the transaction has ended: no lock is held while the
// user reads it, and only the first failure is shown (the writes after it
// fail because of it).
void ReportFailedWrite(DatabaseRef& ref, const std::string& logMessage,
                       const std::string& statement) {
  // The driver's message is taken before logging and is joined under the statement after a blank
  // line.
  std::string driverMessage = LastDatabaseMessage(ref);
  AppendErrorLog(logMessage);
  std::string details = statement;
  if (!driverMessage.empty()) details += "\n\n" + driverMessage;
  if (InTransaction(ref)) {
    // Only the first failure is kept; later ones in the same transaction are logged but not held.
    if (!HeldFailure()) HeldFailure() = details;
    return;
  }
  ShowErrorDialog(kWriteFailedMessage, details);
}

// The first column (or the named one) of the first row; "" otherwise.
Answer<std::string> FirstValue(DatabaseRef& ref, const std::string& statement,
                               const std::string* columnName = nullptr) {
  QueryResult result = RunQuery(ref, statement, 1);
  if (result.unreachable()) return Answer<std::string>::Unreachable();
  // A failed query and a query with no rows both give "".
  if (!result.ok() || result.atEnd()) return std::string();
  return columnName ? result.text(*columnName) : result.text(size_t{0});
}

}  // namespace

void SetWriteHook(WriteHook hook) { Hook() = std::move(hook); }

bool HasHeldWriteFailure() { return HeldFailure().has_value(); }

bool ShowHeldWriteFailure() {
  // The held failure is cleared before the dialog shows, so it is shown at most once and a second
  // call returns false.
  std::optional<std::string> details = std::exchange(HeldFailure(), std::nullopt);
  if (details) ShowErrorDialog(kWriteFailedMessage, *details);
  return details.has_value();
}

void ReportFailedTransaction(DatabaseRef& ref, const std::string& step) {
  ReportFailedWrite(ref, "数据库事务" + step + "时操作错误！", step);
}

int InsertRecord(DatabaseRef& ref, const std::string& table, const std::string& values) {
  const std::string statement = "insert into " + table + " " + values + ";";
  if (RunWrite(ref, table, statement)) return 1;
  ReportFailedWrite(ref, "对数据表" + table + "保存数据记录时操作错误！保存数据", statement);
  return 0;
}

int InsertRecordUnlessKeyTaken(DatabaseRef& ref, const std::string& table,
                               const std::string& values) {
  const std::string statement = "insert into " + table + " " + values + ";";
  if (RunWrite(ref, table, statement)) return 1;
  // A unique-key clash returns before ReportFailedWrite, so it is neither logged nor shown; any
  // other failure falls through to it.
  if (LastFailureBrokeUniqueKey(ref)) return -1;
  ReportFailedWrite(ref, "对数据表" + table + "保存数据记录时操作错误！保存数据", statement);
  return 0;
}

namespace {

// An update; a mark (sent again after a lost connection, harmless twice)
// that still finds no database is logged and told as an outage, not as a
// failed write.
int Update(DatabaseRef& ref, const std::string& table, const std::string& assignments,
           const std::string& condition, Resend resend) {
  const std::string statement =
      "update " + table + " set " + assignments + " where " + condition + ";";
  if (RunWrite(ref, table, statement, resend)) return 1;
  const std::string logMessage = "对数据表" + table + "改记录时操作错误！改数据记录";
  // Only a harmless mark on a lost connection is told as an outage. An ordinary update that fails
  // for the same reason still gets the error dialog.
  if (resend == Resend::Harmless && ConnectionLost(ref)) {
    AppendErrorLog(logMessage);
    TellDatabaseUnreachable();
  } else {
    ReportFailedWrite(ref, logMessage, statement);
  }
  return 0;
}

}  // namespace

int UpdateRecords(DatabaseRef& ref, const std::string& table, const std::string& assignments,
                  const std::string& condition) {
  return Update(ref, table, assignments, condition, Resend::IfNothingRan);
}

int UpdateMarks(DatabaseRef& ref, const std::string& table, const std::string& assignments,
                const std::string& condition) {
  return Update(ref, table, assignments, condition, Resend::Harmless);
}

int UpdateOneRecord(DatabaseRef& ref, const std::string& table, const std::string& assignments,
                    const std::string& condition) {
  // UpdateRecords has already reported a failed update, so this returns -1 without a second
  // report.
  if (UpdateRecords(ref, table, assignments, condition) != 1) return -1;
  const long long changed = LastAffectedRows(ref);
  if (changed == 0 || changed == 1) return static_cast<int>(changed);
  const std::string statement =
      "update " + table + " set " + assignments + " where " + condition + ";";
  // For example, a condition matching three rows sets the message "3 rows changed where one was
  // meant" and the write is reported as failed. A negative count means the driver gave no count.
  SetDatabaseMessage(ref, changed < 0 ? std::string("the rows changed cannot be told")
                                      : std::to_string(changed) + " rows changed where one was meant");
  ReportFailedWrite(ref, "对数据表" + table + "改记录时操作错误！改数据记录", statement);
  return -1;
}

int DeleteRecords(DatabaseRef& ref, const std::string& table,
                  const std::optional<std::string>& condition) {
  const std::string conditionText = condition.value_or("");
  bool ran = false;
  // std::nullopt deletes every row, but a given condition of only whitespace, such as "  ", runs
  // nothing and is logged as a failure with that text.
  if (condition && IsBlank(*condition)) {
    // A condition that was meant but came out empty must never widen into
    // deleting the whole table.
    ref.lastAffectedRows = -1;
    SetDatabaseMessage(ref, "empty delete condition refused");
  } else {
    const std::string statement = condition
                                      ? "delete from " + table + " where " + *condition + ";"
                                      : "delete from " + table + ";";
    ran = RunWrite(ref, table, statement);
  }
  if (ran) return 1;
  // A delete without a condition logs an empty condition text.
  AppendErrorLog("删除数据表" + table + "条件数据记录时操作错误！条件：" + conditionText);
  return 0;
}

Answer<std::string> SelectField(DatabaseRef& ref, const std::string& table, const std::string& field,
                                const std::string& condition) {
  // A refused table gives "" without any query; the condition is used exactly as given.
  if (!IsSafeIdentifier(table)) return std::string();
  return FirstValue(ref, "select * from " + table + " where " + condition + ";", &field);
}

Answer<std::string> SelectFieldByKey(DatabaseRef& ref, const std::string& table, const std::string& field,
                                     const std::string& keyColumn, const std::string& keyValue) {
  // keyColumn is checked as well because it goes into the brackets unquoted, while keyValue passes
  // through Quote.
  if (!IsSafeIdentifier(table) || !IsSafeIdentifier(keyColumn)) return std::string();
  return FirstValue(
      ref, "select * from " + table + " where [" + keyColumn + "]=" + Quote(keyValue) + ";",
      &field);
}

Answer<int> RecordExists(DatabaseRef& ref, const std::string& table, const std::string& condition) {
  return CountRecords(ref, table, condition).map(
      [](const std::string& count) { return TextToNumber(count) > 1e-07 ? 1 : 0; });
}

Answer<std::string> CountRecords(DatabaseRef& ref, const std::string& table,
                                 const std::optional<std::string>& condition) {
  if (!IsSafeIdentifier(table)) return std::string();
  std::string statement = condition
                              ? "select count([ID]) from " + table + " where " + *condition + ";"
                              : "select count([ID]) from " + table;
  return FirstValue(ref, statement);
}

int RecordsetHasRows(const QueryResult& result) { return result.rowCount() == 0 ? 0 : 1; }

Answer<std::optional<DateTime>> ServerDateTime(DatabaseRef& ref, int part) {
  const char* statement = part == 0   ? "select now()"
                          : part == 1 ? "select curdate()"
                          : part == 2 ? "select curtime()"
                                      : "select sysdate()";
  return FirstValue(ref, statement).map([part](std::string text) -> std::optional<DateTime> {
    if (text.empty()) return std::nullopt;
    // curtime() yields only a time, so a fixed date is put in front for ParseDateText: "13:45:00"
    // becomes "1000-01-01 13:45:00".
    if (part == 2) text = "1000-01-01 " + text;
    return ParseDateText(text);
  });
}

bool IsBuiltInAdministrator(const std::string& login) {
  // The security settings are read on every call, so an unreadable sysset.ini ends the program
  // here.
  std::string admin = LoadSecuritySettings().adminLogin;
  return !admin.empty() && AsciiLower(login) == AsciiLower(admin);
}

Answer<std::string> CurrentUserRole(DatabaseRef* ref) {
  UserInfoValues values;
  std::string login = ReadUserInfoFile(&values);
  // UserRole knows the built-in administrator itself: the settings are read once.
  if (ref) return UserRole(*ref, login);
  if (IsBuiltInAdministrator(login)) return std::string(kAdministratorRole);
  // Without a connection, the role comes from what ReadUserInfoFile filled in for the login.
  return values.roleName;
}

Answer<std::string> UserRole(DatabaseRef& ref, const std::string& login) {
  if (IsBuiltInAdministrator(login)) return std::string(kAdministratorRole);
  return SelectFieldByKey(ref, "system_password", "角色策略", "登陆名", login);
}

Answer<std::string> ObjectDataTable(DatabaseRef& ref, const std::string& objectName) {
  return SelectFieldByKey(ref, "system_dx", "数据表", "对象名称", objectName);
}

}  // namespace vx
