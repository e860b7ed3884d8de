#include "platform/odbc/odbc_result.h"

#include <sql.h>
#include <sqlext.h>

#include <cctype>
#include <cstring>

#include "platform/odbc/dialect.h"
#include "platform/odbc/odbc_connection.h"
#include "platform/odbc/odbc_diagnostics.h"

namespace vx {
namespace {

StatementObserver& Observer() {
  static StatementObserver observer;
  return observer;
}

// Sends `sql` (already adapted) on `stmt`.
SQLRETURN ExecuteText(SQLHSTMT stmt, const std::string& sql) {
  if (Observer()) Observer()(sql);
  return SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())),
                       static_cast<SQLINTEGER>(sql.size()));
}

// A statement handle freed on every path.
class Statement {
 public:
  explicit Statement(DatabaseRef& ref) {
    if (!IsDatabaseOpen(ref)) {
      message_ = "the database connection is not open";
      return;
    }
    SQLHSTMT h = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, static_cast<SQLHDBC>(ref.hdbc), &h))) {
      message_ = DiagnosticText(SQL_HANDLE_DBC, static_cast<SQLHDBC>(ref.hdbc));
      if (message_.empty()) message_ = "the database connection is not usable";
      return;
    }
    handle_ = h;
    // The system's statements hold no ODBC escape clauses; texts such as
    // "{fn ...}" inside values must reach the engine unchanged.
    SQLSetStmtAttr(h, SQL_ATTR_NOSCAN, reinterpret_cast<SQLPOINTER>(SQL_NOSCAN_ON), 0);
    // PostgreSQL sessions carry the same limit as statement_timeout (set once
    // at connect): the driver would otherwise send a SET before and after
    // every statement, three round trips where one does.
    if (DatabaseDbms(ref) != Dbms::PostgreSQL)
      SQLSetStmtAttr(h, SQL_ATTR_QUERY_TIMEOUT,
                     reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(kQueryTimeoutSeconds)), 0);
  }
  ~Statement() {
    if (handle_) {
      SQLFreeStmt(handle_, SQL_CLOSE);
      SQLFreeHandle(SQL_HANDLE_STMT, handle_);
    }
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  SQLHSTMT handle() const { return handle_; }
  const std::string& message() const { return message_; }
  std::string diagnostics() const {
    std::string d = DiagnosticText(SQL_HANDLE_STMT, handle_);
    return d.empty() ? "the statement failed without a driver message" : d;
  }

 private:
  SQLHSTMT handle_ = SQL_NULL_HSTMT;
  std::string message_;
};

// Reads one column of the current row completely, in pieces when it is long.
FieldValue ReadField(SQLHSTMT stmt, SQLUSMALLINT column, bool& failed) {
  std::string value;
  // Modest pieces: some drivers fill the whole buffer after the value with
  // zeros on every call, which costs more than the extra calls a long text
  // needs.
  char buffer[1024];
  for (;;) {
    SQLLEN indicator = 0;
    SQLRETURN rc = SQLGetData(stmt, column, SQL_C_CHAR, buffer, sizeof buffer, &indicator);
    if (rc == SQL_NO_DATA) break;
    if (!SQL_SUCCEEDED(rc)) {
      failed = true;
      return std::nullopt;
    }
    if (indicator == SQL_NULL_DATA) return std::nullopt;
    size_t piece;
    if (rc == SQL_SUCCESS_WITH_INFO &&
        (indicator == SQL_NO_TOTAL || indicator >= static_cast<SQLLEN>(sizeof buffer))) {
      piece = sizeof buffer - 1;  // the buffer is full but for its terminating zero
    } else {
      piece = static_cast<size_t>(indicator);
      if (piece > sizeof buffer - 1) piece = sizeof buffer - 1;
    }
    value.append(buffer, piece);
    if (rc == SQL_SUCCESS) break;
  }
  return value;
}

ExecResult Execute(DatabaseRef& ref, const std::string& sql) {
  ExecResult result;
  ref.lastAffectedRows = -1;
  Statement stmt(ref);
  if (!stmt.handle()) {
    result.message = stmt.message();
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
    result.message = ScrubSecrets(stmt.diagnostics());
    SetDatabaseMessage(ref, result.message);
    return result;
  }
  ref.lastAffectedRows = result.affectedRows;
  return result;
}

}  // namespace

int QueryResult::columnIndex(std::string_view name) const {
  for (size_t i = 0; i < columns_.size(); ++i)
    if (SameColumnName(columns_[i], name)) return static_cast<int>(i);
  return -1;
}

FieldValue QueryResult::field(size_t column) const {
  if (atEnd() || column >= rows_[cursor_].size()) return std::nullopt;
  return rows_[cursor_][column];
}

FieldValue QueryResult::field(std::string_view columnName) const {
  int index = columnIndex(columnName);
  if (index < 0) return std::nullopt;
  return field(static_cast<size_t>(index));
}

void SetStatementObserver(StatementObserver observer) { Observer() = std::move(observer); }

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

ExecResult RunStatement(DatabaseRef& ref, std::string_view sql) {
  return Execute(ref, AdaptStatement(sql, DatabaseDbms(ref)));
}

ExecResult RunNativeStatement(DatabaseRef& ref, std::string_view sql) {
  return Execute(ref, std::string(sql));
}

namespace {

// Reads the current result of `stmt` (columns and up to `maxRows` rows as
// text) after an execution or SQLMoreResults that answered `rc`.
QueryResult ReadCurrentResult(DatabaseRef& ref, const Statement& stmt, SQLRETURN rc,
                              size_t maxRows = kAllRows) {
  QueryResult result;
  if (rc != SQL_NO_DATA && !SQL_SUCCEEDED(rc)) {
    result.message_ = ScrubSecrets(stmt.diagnostics());
    SetDatabaseMessage(ref, result.message_);
    return result;
  }
  SQLSMALLINT count = 0;
  if (rc != SQL_NO_DATA) SQLNumResultCols(stmt.handle(), &count);
  if (count == 0) {
    SQLLEN rows = 0;
    if (rc != SQL_NO_DATA && !SQL_SUCCEEDED(SQLRowCount(stmt.handle(), &rows))) rows = -1;
    result.affectedRows_ = rows;
    ref.lastAffectedRows = rows;
  }
  for (SQLSMALLINT c = 1; c <= count; ++c) {
    SQLCHAR name[1024] = {};
    SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    SQLDescribeCol(stmt.handle(), c, name, sizeof name, &nameLen, &type, &size, &digits, &nullable);
    result.columns_.emplace_back(reinterpret_cast<char*>(name));
  }
  if (count > 0) {
    while (result.rows_.size() < maxRows) {
      rc = SQLFetch(stmt.handle());
      if (rc == SQL_NO_DATA) break;
      if (!SQL_SUCCEEDED(rc)) {
        result.message_ = ScrubSecrets(stmt.diagnostics());
        SetDatabaseMessage(ref, result.message_);
        result.rows_.clear();
        result.columns_.clear();
        return result;
      }
      std::vector<FieldValue> row;
      row.reserve(count);
      bool failed = false;
      for (SQLSMALLINT c = 1; c <= count; ++c) row.push_back(ReadField(stmt.handle(), c, failed));
      if (failed) {
        result.message_ = ScrubSecrets(stmt.diagnostics());
        SetDatabaseMessage(ref, result.message_);
        result.rows_.clear();
        result.columns_.clear();
        return result;
      }
      result.rows_.push_back(std::move(row));
    }
  }
  result.ok_ = true;
  return result;
}

QueryResult FailedResult(DatabaseRef& ref, const std::string& message) {
  QueryResult result;
  result.message_ = message;
  SetDatabaseMessage(ref, message);
  return result;
}

}  // namespace

QueryResult RunQuery(DatabaseRef& ref, std::string_view sql, size_t maxRows) {
  Statement stmt(ref);
  if (!stmt.handle()) return FailedResult(ref, stmt.message());
  // A reader of the first rows asks the engine for no more: the drivers
  // otherwise fetch the whole result into memory before the first row is
  // read. Where no limit can be appended the driver is told the most rows
  // to send.
  std::optional<std::string> limited;
  if (maxRows != kAllRows) {
    limited = LimitedStatement(sql, DatabaseDbms(ref), maxRows);
    if (!limited)
      SQLSetStmtAttr(stmt.handle(), SQL_ATTR_MAX_ROWS, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(maxRows)), 0);
  }
  std::string adapted = AdaptStatement(limited ? *limited : sql, DatabaseDbms(ref));
  SQLRETURN rc = ExecuteText(stmt.handle(), adapted);
  return ReadCurrentResult(ref, stmt, rc, maxRows);
}

bool RunsQueriesInOneRequest(const DatabaseRef& ref) { return DatabaseDbms(ref) == Dbms::PostgreSQL; }

std::vector<QueryResult> RunQueries(DatabaseRef& ref, const std::vector<std::string>& statements) {
  std::vector<QueryResult> results;
  if (statements.size() < 2 || !RunsQueriesInOneRequest(ref)) {
    for (const std::string& sql : statements) results.push_back(RunQuery(ref, sql));
    return results;
  }
  Statement stmt(ref);
  if (!stmt.handle()) {
    results.assign(statements.size(), FailedResult(ref, stmt.message()));
    return results;
  }
  std::string batch;
  for (const std::string& sql : statements) {
    // A statement's own closing ";" would make an empty statement in the
    // batch, and with it a result more than there are statements.
    std::string adapted = AdaptStatement(sql, DatabaseDbms(ref));
    while (!adapted.empty() && (adapted.back() == ';' || std::isspace(static_cast<unsigned char>(adapted.back()))))
      adapted.pop_back();
    if (!batch.empty()) batch += ";\n";
    batch += adapted;
  }
  SQLRETURN rc = ExecuteText(stmt.handle(), batch);
  if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
    // The request ran as one: nothing of it counts.
    results.assign(statements.size(), ReadCurrentResult(ref, stmt, rc));
    return results;
  }
  for (std::size_t i = 0; i < statements.size(); ++i) {
    if (i > 0) {
      rc = SQLMoreResults(stmt.handle());
      if (rc == SQL_NO_DATA) {
        results.resize(statements.size(),
                       FailedResult(ref, "the database answered fewer results than statements"));
        return results;
      }
    }
    results.push_back(ReadCurrentResult(ref, stmt, rc));
    if (!results.back().ok()) {
      // The request ran as one unit: a failure anywhere fails all of it.
      for (QueryResult& earlier : results) earlier = results.back();
      results.resize(statements.size(), results.back());
      return results;
    }
  }
  return results;
}

}  // namespace vx
