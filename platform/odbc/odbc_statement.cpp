#include "platform/odbc/odbc_statement.h"

#include <sqlext.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "platform/odbc/odbc_connection.h"
#include "platform/odbc/odbc_diagnostics.h"
#include "platform/os/thread_rule.h"

namespace vx {

std::string Adapted(std::string_view sql, Dbms dbms) {
  constexpr size_t kLongest = 8192;  // longer texts are rare and run once
  if (sql.size() > kLongest) return AdaptStatement(sql, dbms);
  RequireMainThread("the adapted statement texts");
  struct Recent {
    std::string source, adapted;
    Dbms dbms = Dbms::Unknown;
    bool used = false;
  };
  static std::array<Recent, 4> recent;
  static size_t next = 0;
  for (const Recent& r : recent)
    if (r.used && r.dbms == dbms && r.source == sql) return r.adapted;
  Recent& r = recent[next];
  next = (next + 1) % recent.size();
  r.used = false;
  r.adapted = AdaptStatement(sql, dbms);
  r.source.assign(sql);
  r.dbms = dbms;
  r.used = true;
  return r.adapted;
}

Statement::Statement(DatabaseRef& ref) {
  if (!IsDatabaseOpen(ref)) {
    message_ = ConnectionLost(ref) ? LastDatabaseMessage(ref) : "the database connection is not open";
    return;
  }
  SQLHSTMT h = SQL_NULL_HSTMT;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, static_cast<SQLHDBC>(ref.hdbc), &h))) {
    message_ = NoteFailure(ref, SQL_HANDLE_DBC, ref.hdbc);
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

Statement::~Statement() {
  if (handle_) SQLFreeHandle(SQL_HANDLE_STMT, handle_);
}

SQLHSTMT Statement::release() { return std::exchange(handle_, static_cast<SQLHSTMT>(SQL_NULL_HSTMT)); }

QueryResult Statement::failed(DatabaseRef& ref) const { return FailedResult(ref, message_, true); }

SQLRETURN ExecuteText(SQLHSTMT stmt, const std::string& sql) {
  ObserveSent(sql);
  return SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())),
                       static_cast<SQLINTEGER>(sql.size()));
}

std::string NoteFailure(DatabaseRef& ref, SQLSMALLINT handleType, SQLHANDLE handle, bool* nothingRan) {
  bool lost = false;
  std::string message = DiagnosticText(handleType, handle, &lost, nothingRan);
  if (message.empty()) message = "the request failed without a driver message";
  // A failure the diagnostics do not explain: the driver knows whether the
  // connection is still there (PostgreSQL's driver from its own state,
  // MariaDB's by asking the server).
  if (!lost && ref.connected && ref.hdbc) {
    SQLUINTEGER dead = SQL_CD_FALSE;
    lost = SQL_SUCCEEDED(SQLGetConnectAttr(static_cast<SQLHDBC>(ref.hdbc), SQL_ATTR_CONNECTION_DEAD, &dead, 0,
                                           nullptr)) &&
           dead == SQL_CD_TRUE;
  }
  if (lost && ref.hdbc) ref.connected = 0;
  message = ScrubSecrets(message);
  SetDatabaseMessage(ref, message);
  return message;
}

QueryResult UnsentRead(DatabaseRef& ref) {
  QueryResult failed = FailedResult(ref, LastDatabaseMessage(ref), true);
  NoteReadEnd(ref, failed);
  return failed;
}

bool ReopenedToSendAgain(DatabaseRef& ref, Resend resend, std::string_view sql, bool nothingRan) {
  if (!ConnectionLost(ref) || ref.transaction != 0) return false;
  const bool harmless = resend == Resend::Harmless || (resend == Resend::IfRead && ReadsOnly(sql));
  // What may have run stays as it is; the connection is opened again by the
  // next request.
  if (!harmless && !nothingRan) return false;
  return ReopenedAfterLoss(ref);
}

bool ReopenedToSendAgain(DatabaseRef& ref, const std::vector<std::string>& statements, bool nothingRan) {
  bool reads = true;
  for (const std::string& sql : statements) reads = reads && ReadsOnly(sql);
  return ReopenedToSendAgain(ref, reads ? Resend::Harmless : Resend::IfNothingRan, std::string_view(),
                             nothingRan);
}

QueryResult::Parts& PartsOf(QueryResult& result) { return result.parts_; }
const QueryResult::Parts& PartsOf(const QueryResult& result) { return result.parts_; }

QueryResult FailedResult(DatabaseRef& ref, const std::string& message, bool nothingRan) {
  QueryResult result;
  PartsOf(result).message = message;
  PartsOf(result).nothingRan = nothingRan;
  SetDatabaseMessage(ref, message);
  return result;
}

namespace {

// Reads one column of the current row completely into `field`, in pieces
// when it is long; a text already there gives its memory to the new one.
// False when the driver fails.
bool ReadField(SQLHSTMT stmt, SQLUSMALLINT column, FieldValue& field) {
  std::string& value = field ? *field : field.emplace();
  value.clear();
  // Modest pieces: some drivers fill the whole buffer after the value with
  // zeros on every call, which costs more than the extra calls a long text
  // needs. The first piece is the smallest (most fields fit in it).
  char buffer[1024];
  SQLLEN size = 256;
  for (;;) {
    SQLLEN indicator = 0;
    SQLRETURN rc = SQLGetData(stmt, column, SQL_C_CHAR, buffer, size, &indicator);
    if (rc == SQL_NO_DATA) break;
    if (!SQL_SUCCEEDED(rc)) {
      field.reset();
      return false;
    }
    if (indicator == SQL_NULL_DATA) {
      field.reset();
      return true;
    }
    size_t piece;
    if (rc == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL || indicator >= size)) {
      piece = static_cast<size_t>(size - 1);  // the buffer is full but for its terminating zero
    } else {
      piece = std::min(static_cast<size_t>(indicator), static_cast<size_t>(size - 1));
    }
    value.append(buffer, piece);
    if (rc == SQL_SUCCESS) break;
    size = sizeof buffer;
  }
  return true;
}

}  // namespace

bool ReadRows(DatabaseRef& ref, SQLHSTMT h, SQLRETURN rc, size_t maxRows, const ColumnsReader& columns,
              const RowReader& row, QueryResult& into) {
  auto fail = [&] {
    PartsOf(into).message = NoteFailure(ref, SQL_HANDLE_STMT, h, &PartsOf(into).nothingRan);
    return false;
  };
  if (rc != SQL_NO_DATA && !SQL_SUCCEEDED(rc)) return fail();
  SQLSMALLINT count = 0;
  if (rc != SQL_NO_DATA) SQLNumResultCols(h, &count);
  if (count == 0) {
    SQLLEN rows = 0;
    if (rc != SQL_NO_DATA && !SQL_SUCCEEDED(SQLRowCount(h, &rows))) rows = -1;
    PartsOf(into).affectedRows = rows;
    ref.lastAffectedRows = rows;
  }
  std::vector<std::string> names;
  names.reserve(static_cast<size_t>(count));
  for (SQLSMALLINT c = 1; c <= count; ++c) {
    // Only the name is wanted: asking for the type, size and digits as well
    // costs some drivers more than the rest of a short read.
    SQLCHAR name[1024];
    name[0] = 0;
    SQLSMALLINT nameLen = 0;
    SQLColAttribute(h, static_cast<SQLUSMALLINT>(c), SQL_DESC_NAME, name, sizeof name, &nameLen, nullptr);
    names.emplace_back(reinterpret_cast<char*>(name));
  }
  if (columns) columns(std::move(names));
  std::vector<FieldValue> fields;
  for (size_t read = 0; count > 0 && read < maxRows; ++read) {
    rc = SQLFetch(h);
    if (rc == SQL_NO_DATA) break;
    if (!SQL_SUCCEEDED(rc)) return fail();
    // The reader may have taken the fields' texts, leaving others (whose
    // memory the next row's texts use) in their place.
    fields.resize(static_cast<size_t>(count));
    for (SQLSMALLINT c = 1; c <= count; ++c)
      if (!ReadField(h, static_cast<SQLUSMALLINT>(c), fields[static_cast<size_t>(c - 1)])) return fail();
    if (!row(fields)) break;
  }
  return true;
}

QueryResult ReadCurrentResult(DatabaseRef& ref, SQLHSTMT h, SQLRETURN rc, size_t maxRows) {
  QueryResult result;
  const bool ok = ReadRows(
      ref, h, rc, maxRows,
      [&](std::vector<std::string>&& names) { PartsOf(result).columns = std::move(names); },
      [&](std::vector<FieldValue>& fields) {
        PartsOf(result).rows.push_back(std::move(fields));
        return true;
      },
      result);
  if (!ok) {
    PartsOf(result).rows.clear();
    PartsOf(result).columns.clear();
  }
  PartsOf(result).ok = ok;
  return result;
}

}  // namespace vx
