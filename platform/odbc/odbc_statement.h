#pragma once
// The pieces every request of odbc_result, prepared_statements and
// odbc_batches is made of: a statement handle freed on every path, the
// engine's text of a statement, the loop that reads a result, and what a
// failed request leaves behind (its message, and whether the connection is
// gone). Internal to platform/odbc.
#include <sql.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/odbc/database_ref.h"
#include "platform/odbc/dialect.h"
#include "platform/odbc/odbc_result.h"

namespace vx {

// The engine's text of a statement of the system's dialect. The few
// statements that come again and again (a list's settings and its page at
// every fill) are adapted once and remembered while they keep coming.
std::string Adapted(std::string_view sql, Dbms dbms);

// A statement handle on the connection of `ref`, freed on every path.
class Statement {
 public:
  explicit Statement(DatabaseRef& ref);
  // Freeing the handle closes its cursor and drops any results not read.
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  SQLHSTMT handle() const { return handle_; }
  // Hands the statement over to the caller, who frees it.
  SQLHSTMT release();
  // Why there is no handle (the failure is noted on `ref` as well); nothing
  // was sent then.
  const std::string& message() const { return message_; }
  // The result of a query that could not be made for want of a handle.
  QueryResult failed(DatabaseRef& ref) const;

 private:
  SQLHSTMT handle_ = SQL_NULL_HSTMT;
  std::string message_;
};

// Sends `sql` (already the engine's text) on `stmt`.
SQLRETURN ExecuteText(SQLHSTMT stmt, const std::string& sql);

// Notes the failure of a request on `ref`: the diagnostics of `handle`
// become its last message (without any password), and when they tell that
// the connection is gone (or the driver says so), `ref` is marked lost.
// Returns the message; `nothingRan`, when given, tells whether the driver
// said that nothing of the request ran.
std::string NoteFailure(DatabaseRef& ref, SQLSMALLINT handleType, SQLHANDLE handle,
                        bool* nothingRan = nullptr);

// The parts of a query's result that this layer fills, and reads without
// asking whether the read reached the database, which it decides itself.
QueryResult::Parts& PartsOf(QueryResult& result);
const QueryResult::Parts& PartsOf(const QueryResult& result);

// A query's result that failed with `message` (kept as ref's last message),
// of which nothing ran when `nothingRan` (it was never sent, or the driver
// said so).
QueryResult FailedResult(DatabaseRef& ref, const std::string& message, bool nothingRan);

using ColumnsReader = std::function<void(std::vector<std::string>&&)>;
using RowReader = std::function<bool(std::vector<FieldValue>&)>;

// Reads the current result of `h` after an execution or SQLMoreResults that
// answered `rc`: the column names go to `columns`, then the fields of up to
// `maxRows` rows, one row at a time as each is fetched, to `row` (which may
// move them out, and returns false to stop). False on a failure, whose
// message (and whether nothing of it ran) lands in `into` and the message in
// `ref`; what was handed over before it counts for nothing then. Sets the
// rows a write changed in `into` as well.
bool ReadRows(DatabaseRef& ref, SQLHSTMT h, SQLRETURN rc, size_t maxRows, const ColumnsReader& columns,
              const RowReader& row, QueryResult& into);

// The current result of `h` (columns and up to `maxRows` rows) kept whole.
QueryResult ReadCurrentResult(DatabaseRef& ref, SQLHSTMT h, SQLRETURN rc, size_t maxRows = kAllRows);

// A request on `ref` is about to be sent. A connection lost earlier is
// opened again first, outside a transaction, by the copy of the code that
// opened it. False when the connection cannot take the request (closed, or
// still lost); the reason is ref's last message.
bool ReadyForRequest(DatabaseRef& ref);

// After a request failed: true when the connection went away under it, no
// transaction is open, the statement `sql` may be sent again as `resend`
// allows (judged from the failure: `nothingRan` when the driver said that
// nothing of it ran, or it was never sent), and the connection has been
// opened again, so that it runs once more.
bool ReopenedToSendAgain(DatabaseRef& ref, Resend resend, std::string_view sql, bool nothingRan);
// The same for a request of several queries, each judged as Resend::IfRead.
bool ReopenedToSendAgain(DatabaseRef& ref, const std::vector<std::string>& statements, bool nothingRan);
// True when the connection was found lost, no transaction is open, and it
// has been opened again.
bool ReopenedAfterLoss(DatabaseRef& ref);

// Notes the end of a read in its result: one that failed with its
// connection lost (not opened again) outside a transaction found the
// database unreachable (QueryResult::unreachable).
void NoteReadEnd(const DatabaseRef& ref, QueryResult& result);
// The result of a read that ReadyForRequest kept from being sent, its end
// noted as NoteReadEnd notes a failed one.
QueryResult UnsentRead(DatabaseRef& ref);

}  // namespace vx
