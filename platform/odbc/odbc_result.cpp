#include "platform/odbc/odbc_result.h"

#include <sqlext.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

#include "platform/odbc/dialect.h"
#include "platform/odbc/odbc_connection.h"
#include "platform/odbc/odbc_diagnostics.h"
#include "platform/odbc/odbc_statement.h"

namespace vx {
namespace {

StatementObserver& Observer() {
  static StatementObserver observer;
  return observer;
}

ExecResult ExecuteOnce(DatabaseRef& ref, const std::string& sql) {
  ExecResult result;
  Statement stmt(ref);
  if (!stmt.handle()) {
    result.message = stmt.message();
    result.nothingRan = true;
    SetDatabaseMessage(ref, result.message);
    return result;
  }
  SQLRETURN rc = ExecuteText(stmt.handle(), sql);
  // A searched update or delete that matches no row answers SQL_NO_DATA.
  if (rc == SQL_NO_DATA) {
    result.ok = true;
    result.affectedRows = 0;
  } else if (SQL_SUCCEEDED(rc)) {
    result.ok = true;
    SQLLEN rows = -1;
    if (SQL_SUCCEEDED(SQLRowCount(stmt.handle(), &rows))) result.affectedRows = rows;
  } else {
    result.message = NoteFailure(ref, SQL_HANDLE_STMT, stmt.handle(), &result.nothingRan);
  }
  return result;
}

ExecResult Execute(DatabaseRef& ref, const std::string& sql, Resend resend) {
  ref.lastAffectedRows = -1;
  if (!ReadyForRequest(ref)) {
    ExecResult result;
    result.message = LastDatabaseMessage(ref);
    return result;
  }
  // A write whose connection went away is sent again only where that cannot
  // apply it twice (Resend); otherwise the connection is opened again for
  // the next request.
  ExecResult result = ExecuteOnce(ref, sql);
  if (!result.ok && ReopenedToSendAgain(ref, resend, sql, result.nothingRan)) result = ExecuteOnce(ref, sql);
  if (result.ok) ref.lastAffectedRows = result.affectedRows;
  return result;
}

// Sends `sql` on `stmt`, asking for no more than `maxRows` rows: a reader of
// the first rows asks the engine for no more, because the drivers otherwise
// fetch the whole result into memory before the first row is read. Where no
// limit can be appended the driver is told the most rows to send.
SQLRETURN SendQuery(DatabaseRef& ref, const Statement& stmt, std::string_view sql, size_t maxRows) {
  std::optional<std::string> limited;
  if (maxRows != kAllRows) {
    limited = LimitedStatement(sql, DatabaseDbms(ref), maxRows);
    if (!limited)
      SQLSetStmtAttr(stmt.handle(), SQL_ATTR_MAX_ROWS, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(maxRows)), 0);
  }
  return ExecuteText(stmt.handle(), Adapted(limited ? *limited : sql, DatabaseDbms(ref)));
}

QueryResult StreamQueryOnce(DatabaseRef& ref, std::string_view sql, const ColumnsReader& columns,
                            const RowReader& row, size_t maxRows) {
  Statement stmt(ref);
  if (!stmt.handle()) return stmt.failed(ref);
  QueryResult result;
  PartsOf(result).ok =
      ReadRows(ref, stmt.handle(), SendQuery(ref, stmt, sql, maxRows), maxRows, columns, row, result);
  return result;
}

}  // namespace

void ReadOfUnreachableDatabase() {
  std::fprintf(stderr,
               "read rule broken: a read was taken for an answer without asking whether it reached "
               "the database\n");
  std::abort();
}

int ColumnIndex(const std::vector<std::string>& names, std::string_view name) {
  for (size_t i = 0; i < names.size(); ++i)
    if (SameColumnName(names[i], name)) return static_cast<int>(i);
  return -1;
}

int QueryResult::columnIndex(std::string_view name) const { return ColumnIndex(columns(), name); }

FieldValue QueryResult::field(size_t column) const {
  if (atEnd() || column >= parts_.rows[parts_.cursor].size()) return std::nullopt;
  return parts_.rows[parts_.cursor][column];
}

FieldValue QueryResult::field(std::string_view columnName) const {
  int index = columnIndex(columnName);
  if (index < 0) return std::nullopt;
  return field(static_cast<size_t>(index));
}

void SetStatementObserver(StatementObserver observer) { Observer() = std::move(observer); }

void ObserveSent(std::string_view text) {
  if (Observer()) Observer()(text);
}

bool SameColumnName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

ExecResult RunStatement(DatabaseRef& ref, std::string_view sql, Resend resend) {
  return Execute(ref, AdaptStatement(sql, DatabaseDbms(ref)), resend);
}

ExecResult RunNativeStatement(DatabaseRef& ref, std::string_view sql) {
  return Execute(ref, std::string(sql), Resend::IfNothingRan);
}

QueryResult RunQuery(DatabaseRef& ref, std::string_view sql, size_t maxRows, Resend resend) {
  auto once = [&] {
    Statement stmt(ref);
    if (!stmt.handle()) return stmt.failed(ref);
    return ReadCurrentResult(ref, stmt.handle(), SendQuery(ref, stmt, sql, maxRows), maxRows);
  };
  if (!ReadyForRequest(ref)) return UnsentRead(ref);
  QueryResult result = once();
  if (!PartsOf(result).ok && ReopenedToSendAgain(ref, resend, sql, PartsOf(result).nothingRan)) result = once();
  NoteReadEnd(ref, result);
  return result;
}

QueryResult StreamQuery(DatabaseRef& ref, std::string_view sql,
                        const std::function<void(std::vector<std::string>&& columns)>& columns,
                        const std::function<bool(std::vector<FieldValue>& fields)>& row, size_t maxRows,
                        Resend resend) {
  if (!ReadyForRequest(ref)) return UnsentRead(ref);
  // Read again only when the reader has seen nothing of the failed read.
  bool seen = false;
  const ColumnsReader noted = [&](std::vector<std::string>&& names) {
    seen = true;
    if (columns) columns(std::move(names));
  };
  QueryResult result = StreamQueryOnce(ref, sql, noted, row, maxRows);
  if (!PartsOf(result).ok && !seen && ReopenedToSendAgain(ref, resend, sql, PartsOf(result).nothingRan))
    result = StreamQueryOnce(ref, sql, noted, row, maxRows);
  NoteReadEnd(ref, result);
  return result;
}

}  // namespace vx
