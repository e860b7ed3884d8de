#include "platform/odbc/prepared_statements.h"

#include <sqlext.h>

#include <algorithm>
#include <vector>

#include "platform/odbc/odbc_connection.h"
#include "platform/odbc/odbc_diagnostics.h"
#include "platform/odbc/odbc_result.h"
#include "platform/odbc/odbc_statement.h"

namespace vx {

std::string ServerStatementName(const std::string& text) {
  uint64_t hash = 1469598103934665603ULL;
  for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ULL;
  std::string name = "vx_0000000000000000";
  for (size_t i = name.size(); hash != 0; hash >>= 4) name[--i] = "0123456789abcdef"[hash & 15];
  return name;
}

size_t FindKeptStatement(const ConnectionRecord& record, const std::string& text, bool serverNamed) {
  for (size_t i = 0; i < record.statements.size(); ++i)
    if (record.statements[i].serverNamed == serverNamed && record.statements[i].text == text) return i;
  return record.statements.size();
}

void UseKeptStatement(ConnectionRecord& record, size_t place) {
  std::rotate(record.statements.begin(), record.statements.begin() + static_cast<std::ptrdiff_t>(place),
              record.statements.begin() + static_cast<std::ptrdiff_t>(place) + 1);
}

void FreeKeptStatement(DatabaseRef& ref, ConnectionRecord& record, size_t place) {
  KeptStatement kept = std::move(record.statements[place]);
  record.statements.erase(record.statements.begin() + static_cast<std::ptrdiff_t>(place));
  if (kept.handle) {
    SQLFreeStmt(static_cast<SQLHSTMT>(kept.handle), SQL_CLOSE);
    SQLFreeHandle(SQL_HANDLE_STMT, static_cast<SQLHSTMT>(kept.handle));
  }
  // A statement named on the server goes with its place, while the
  // connection is there to hear of it (closing ends them all anyway).
  if (kept.serverNamed && IsDatabaseOpen(ref) && ref.transaction == 0)
    RunNativeStatement(ref, "DEALLOCATE " + ServerStatementName(kept.text));
}

void KeepStatement(DatabaseRef& ref, ConnectionRecord& record, const std::string& text, bool serverNamed) {
  if (record.statements.size() >= kKeptStatements) FreeKeptStatement(ref, record, record.statements.size() - 1);
  record.statements.insert(record.statements.begin(), KeptStatement{nullptr, text, serverNamed});
}

namespace {

// Binds `parameters` (texts, in the order of the "?" marks) to `h` and runs
// it. `lengths` must outlive the execution.
SQLRETURN ExecuteWith(SQLHSTMT h, const std::string& text, const std::vector<std::string>& parameters,
                      std::vector<SQLLEN>& lengths) {
  lengths.assign(parameters.size(), 0);
  for (size_t i = 0; i < parameters.size(); ++i) {
    lengths[i] = static_cast<SQLLEN>(parameters[i].size());
    SQLBindParameter(h, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                     std::max<SQLULEN>(1, parameters[i].size()), 0, const_cast<char*>(parameters[i].data()),
                     lengths[i], &lengths[i]);
  }
  ObserveSent(text);
  return SQLExecute(h);
}

// Prepares `text` on `h`; on failure `failed` is the query's result.
bool Prepare(DatabaseRef& ref, SQLHSTMT h, const std::string& text, QueryResult& failed) {
  if (SQL_SUCCEEDED(SQLPrepare(h, reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str())),
                               static_cast<SQLINTEGER>(text.size()))))
    return true;
  bool nothingRan = false;
  const std::string message = NoteFailure(ref, SQL_HANDLE_STMT, h, &nothingRan);
  failed = FailedResult(ref, message, nothingRan);
  return false;
}

// A query on a connection another module opened: prepared (where it has
// parameters), run and freed, keeping nothing.
QueryResult RunUnkept(DatabaseRef& ref, const std::string& adapted, const std::vector<std::string>& parameters,
                      const ColumnsReader& columns, const RowReader& row) {
  Statement stmt(ref);
  if (!stmt.handle()) return stmt.failed(ref);
  QueryResult result;
  SQLRETURN rc;
  std::vector<SQLLEN> lengths;
  if (parameters.empty()) {
    rc = ExecuteText(stmt.handle(), adapted);
  } else {
    if (!Prepare(ref, stmt.handle(), adapted, result)) return result;
    rc = ExecuteWith(stmt.handle(), adapted, parameters, lengths);
  }
  PartsOf(result).ok = ReadRows(ref, stmt.handle(), rc, kAllRows, columns, row, result);
  return result;
}

QueryResult StreamPreparedOnce(DatabaseRef& ref, const std::string& adapted,
                               const std::vector<std::string>& parameters, const ColumnsReader& columns,
                               const RowReader& row, PrepareWhen when) {
  if (!IsDatabaseOpen(ref)) return Statement(ref).failed(ref);
  ConnectionRecord* record = FindConnectionRecord(ref);
  if (!record) return RunUnkept(ref, adapted, parameters, columns, row);
  const size_t place = FindKeptStatement(*record, adapted, false);
  const bool keptBefore = place < record->statements.size() && record->statements[place].handle;
  if (place < record->statements.size()) {
    UseKeptStatement(*record, place);
  } else {
    KeepStatement(ref, *record, adapted, false);
    if (when == PrepareWhen::Repeated && parameters.empty()) {
      // Run once as it is; prepared if it comes again.
      Statement stmt(ref);
      if (!stmt.handle()) return stmt.failed(ref);
      QueryResult result;
      PartsOf(result).ok =
          ReadRows(ref, stmt.handle(), ExecuteText(stmt.handle(), adapted), kAllRows, columns, row, result);
      return result;
    }
  }
  std::vector<SQLLEN> lengths;
  for (int attempt = 0;; ++attempt) {
    KeptStatement& front = record->statements[0];
    if (!front.handle) {
      Statement stmt(ref);
      QueryResult failed = stmt.handle() ? QueryResult() : stmt.failed(ref);
      if (!stmt.handle() || !Prepare(ref, stmt.handle(), adapted, failed)) {
        FreeKeptStatement(ref, *record, 0);
        return failed;
      }
      front.handle = stmt.release();
    }
    const auto h = static_cast<SQLHSTMT>(front.handle);
    const SQLRETURN rc = ExecuteWith(h, adapted, parameters, lengths);
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
      bool nothingRan = false;
      const std::string message = NoteFailure(ref, SQL_HANDLE_STMT, h, &nothingRan);
      // A statement kept from before may have gone stale (the tables it
      // reads changed): it is prepared anew once, outside a transaction
      // (inside one the failure stands, as any other). A statement that
      // failed otherwise is prepared anew next time.
      if (keptBefore && attempt == 0 && ref.transaction == 0 && IsDatabaseOpen(ref)) {
        SQLFreeStmt(h, SQL_CLOSE);
        SQLFreeHandle(SQL_HANDLE_STMT, h);
        front.handle = nullptr;
        continue;
      }
      FreeKeptStatement(ref, *record, 0);
      return FailedResult(ref, message, nothingRan);
    }
    QueryResult result;
    PartsOf(result).ok = ReadRows(ref, h, rc, kAllRows, columns, row, result);
    SQLFreeStmt(h, SQL_CLOSE);
    SQLFreeStmt(h, SQL_RESET_PARAMS);
    // A statement that failed is prepared anew next time (what it reads may
    // be there by then).
    if (!PartsOf(result).ok) FreeKeptStatement(ref, *record, 0);
    return result;
  }
}

}  // namespace

QueryResult StreamPreparedQuery(DatabaseRef& ref, std::string_view sql, const std::vector<std::string>& parameters,
                                const std::function<void(std::vector<std::string>&& columns)>& columns,
                                const std::function<bool(std::vector<FieldValue>& fields)>& row, PrepareWhen when) {
  // The SQLite driver keeps describing a prepared statement's result as it
  // was when prepared, even after its tables changed ("select *" would miss
  // a new column): there a statement prepared only for being repeated runs
  // directly instead.
  if (when == PrepareWhen::Repeated && DatabaseDbms(ref) != Dbms::PostgreSQL && DatabaseDbms(ref) != Dbms::MariaDB)
    return StreamQuery(ref, sql, columns, row);
  if (!ReadyForRequest(ref)) return UnsentRead(ref);
  const std::string adapted = Adapted(sql, DatabaseDbms(ref));
  // Read again only when the reader has seen nothing of the failed read.
  bool seen = false;
  const ColumnsReader noted = [&](std::vector<std::string>&& names) {
    seen = true;
    if (columns) columns(std::move(names));
  };
  QueryResult result = StreamPreparedOnce(ref, adapted, parameters, noted, row, when);
  if (!PartsOf(result).ok && !seen && ReopenedToSendAgain(ref, Resend::IfRead, sql, PartsOf(result).nothingRan))
    result = StreamPreparedOnce(ref, adapted, parameters, noted, row, when);
  NoteReadEnd(ref, result);
  return result;
}

QueryResult RunPreparedQuery(DatabaseRef& ref, std::string_view sql, const std::vector<std::string>& parameters) {
  QueryResult result;
  QueryResult run = StreamPreparedQuery(
      ref, sql, parameters,
      [&](std::vector<std::string>&& names) { PartsOf(result).columns = std::move(names); },
      [&](std::vector<FieldValue>& fields) {
        PartsOf(result).rows.push_back(std::move(fields));
        return true;
      });
  if (!PartsOf(run).ok) return run;
  PartsOf(result).ok = true;
  PartsOf(result).affectedRows = PartsOf(run).affectedRows;
  return result;
}

}  // namespace vx
