#pragma once
// The shared reads and writes: each builds one statement of the system's
// dialect from the caller's pieces and runs it on the caller's connection.
// Failed writes are logged in lib/errorlog.dat (inserts and updates also show
// the error dialog); failed reads give empty values and report nothing, but a
// read that could not reach the database gives no value at all (Answer,
// platform/odbc/answer.h): its caller says what that means where it reads.
//
// Callers build values with Quote (shared/sql_text.h). The table name of every
// operation must pass IsSafeIdentifier, or the operation refuses it (a write
// counts as failed, a read gives an empty value).
#include <functional>
#include <optional>
#include <string>

#include "platform/odbc/answer.h"
#include "platform/odbc/database_ref.h"
#include "platform/odbc/odbc_result.h"
#include "shared/date_text.h"

namespace vx {

// "insert into " + table + " " + values + ";"  -> 1 executed, 0 failed.
int InsertRecord(DatabaseRef& ref, const std::string& table, const std::string& values);

// InsertRecord for a row that may have been made meanwhile by another
// workstation: -1 (neither logged nor reported) when the row would share a
// unique key with a row that is there, else as InsertRecord. Either failure
// fails the transaction around it.
int InsertRecordUnlessKeyTaken(DatabaseRef& ref, const std::string& table,
                               const std::string& values);

// "update " + table + " set " + assignments + " where " + condition + ";"
// After it, LastAffectedRows(ref) (platform/odbc/odbc_connection.h) tells how
// many rows changed, for compare-and-swap writes.
int UpdateRecords(DatabaseRef& ref, const std::string& table, const std::string& assignments,
                  const std::string& condition);

// UpdateRecords for the system's own marks, which a second run sets to what
// the first set (a login's online state, its heartbeat): when the
// connection went away under it, it is sent again on the connection opened
// again. When the database cannot be reached it is logged and the user is
// told so (TellDatabaseUnreachable, shared/outage.h) instead of the error
// dialog.
int UpdateMarks(DatabaseRef& ref, const std::string& table, const std::string& assignments,
                const std::string& condition);

// An update meant for one row (a row named by its ID, or a compare-and-swap):
// 1 when it changed exactly one row, 0 when it changed none, -1 when it
// failed or changed several rows; several rows count as a failed write,
// logged and reported like one, so that the transaction around it is rolled
// back.
int UpdateOneRecord(DatabaseRef& ref, const std::string& table, const std::string& assignments,
                    const std::string& condition);

// Without a condition every row is deleted. A given condition that is empty
// (or blank) runs nothing and is logged as a failed delete. Failures are only
// logged, never shown.
int DeleteRecords(DatabaseRef& ref, const std::string& table,
                  const std::optional<std::string>& condition = std::nullopt);

// The field (by column name) of the first row of
// "select * from " + table + " where " + condition + ";"; "" for no row, NULL
// or failure; unreachable when the database could not be reached.
Answer<std::string> SelectField(DatabaseRef& ref, const std::string& table, const std::string& field,
                                const std::string& condition);

// The same with the condition "[" + keyColumn + "]=" + Quote(keyValue).
Answer<std::string> SelectFieldByKey(DatabaseRef& ref, const std::string& table, const std::string& field,
                                     const std::string& keyColumn, const std::string& keyValue);

// 1 when "select count([ID]) from " + table + " where " + condition counts more
// than 1e-07 rows, else 0 (also when the query fails); unreachable likewise.
Answer<int> RecordExists(DatabaseRef& ref, const std::string& table, const std::string& condition);

// The count as text ("0" for an empty table, "" when the query fails);
// unreachable likewise.
Answer<std::string> CountRecords(DatabaseRef& ref, const std::string& table,
                                 const std::optional<std::string>& condition = std::nullopt);

// 0 when the result has no rows, else 1. The caller has asked `result`
// unreachable() first.
int RecordsetHasRows(const QueryResult& result);

// The server's clock: part 0 (or omitted) now(), 1 curdate(), 2 curtime() on
// the date 1000-01-01, any other sysdate(). nullopt when the server gives no
// readable value; unreachable when it could not be reached.
Answer<std::optional<DateTime>> ServerDateTime(DatabaseRef& ref, int part = 0);

// The administrator role name.
inline constexpr const char* kAdministratorRole = "管理员";

// The signed-in user's role: "管理员" for the built-in administrator login,
// else the role in system_password (with a connection; unreachable when it
// could not be read) or the role stored in lib/userinfo.dat (without one).
Answer<std::string> CurrentUserRole(DatabaseRef* ref = nullptr);

// The role of `login`: "管理员" for the built-in administrator login in any
// letter case (the [security] admin_login setting; empty turns it off), else
// its system_password row's 角色策略 ("" without a row).
Answer<std::string> UserRole(DatabaseRef& ref, const std::string& login);

// True when `login` is the built-in administrator login.
bool IsBuiltInAdministrator(const std::string& login);

// Shows the error dialog of a write that failed inside a transaction, held
// back until the transaction ended; false when none failed.
bool ShowHeldWriteFailure();
// True while such a dialog is held back.
bool HasHeldWriteFailure();
// Logs and reports (as a failed write) a step of a transaction the database
// refused ("begin", "commit", or a read inside it), with the driver's
// message.
void ReportFailedTransaction(DatabaseRef& ref, const std::string& step);

// Seam for tests: runs before every insert, update and delete, with the
// connection and the table it writes (a second workstation acts there, or
// the connection is lost). An empty function removes it.
using WriteHook = std::function<void(DatabaseRef& ref, const std::string& table)>;
void SetWriteHook(WriteHook hook);

// The data table of an object kind (system_dx.数据表 of 对象名称).
Answer<std::string> ObjectDataTable(DatabaseRef& ref, const std::string& objectName);

}  // namespace vx
