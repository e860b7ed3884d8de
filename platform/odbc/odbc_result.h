#pragma once
// Running statements on a DatabaseRef. Every statement is adapted to the
// connection's engine before it runs. Query results are read whole into
// memory (every field as text, long texts complete) and closed on the
// driver's side before the call returns. A request that finds the connection
// lost opens it again (odbc_connection.h); a statement that failed for that
// reason outside a transaction, before any of its rows were handed over, is
// sent once more on the new connection only where that cannot run it twice
// (Resend). Main thread only.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/odbc/database_ref.h"

namespace vx {

using FieldValue = std::optional<std::string>;  // nullopt: SQL NULL

// Ends the program with a message: a result of a read was read without
// asking unreachable() first (a fault of the caller, like a broken thread
// rule).
[[noreturn]] void ReadOfUnreachableDatabase();

// A query's result. A read that failed because its connection was lost and
// could not be opened again (outside a transaction) found the database
// unreachable: it is no answer, neither rows nor "no rows". A result refuses
// to be read (ok(), its rows, its fields, its cursor) until the caller has
// asked unreachable(), whether or not the database was reached, so that a
// caller that would take an outage for an empty result ends the program in
// every test that runs it, not only in one of an outage.
class QueryResult {
 public:
  // True when the read could not reach the database. Asking it lets the
  // result be read (as a failed one when true).
  bool unreachable() const {
    asked_ = true;
    return parts_.unreachable;
  }

  bool ok() const { return readable().ok; }
  const std::string& message() const { return parts_.message; }  // driver message on failure

  const std::vector<std::string>& columns() const { return readable().columns; }
  size_t rowCount() const { return readable().rows.size(); }
  const std::vector<FieldValue>& row(size_t index) const { return readable().rows[index]; }

  // Index of a column: ASCII letters without regard to case, every other
  // character exactly; -1 when there is none.
  int columnIndex(std::string_view name) const;

  // Cursor over the rows: starts on the first row (or at the end when there
  // are none).
  bool atEnd() const { return readable().cursor >= parts_.rows.size(); }
  void moveFirst() {
    readable();
    parts_.cursor = 0;
  }
  bool moveNext() {
    if (readable().cursor < parts_.rows.size()) ++parts_.cursor;
    return !atEnd();
  }
  size_t position() const { return readable().cursor; }

  // Rows changed when the statement was a write (it has no columns then);
  // -1 when unknown.
  long long affectedRows() const { return parts_.affectedRows; }

  // Fields of the current row; a missing row, column or NULL gives nullopt
  // (field) or "" (text).
  FieldValue field(size_t column) const;
  FieldValue field(std::string_view columnName) const;
  std::string text(size_t column) const { return field(column).value_or(""); }
  std::string text(std::string_view columnName) const { return field(columnName).value_or(""); }
  // Moves a field of the current row out, for a reader that needs each field
  // once; the field reads as NULL afterwards.
  FieldValue takeField(size_t column) {
    if (atEnd() || column >= parts_.rows[parts_.cursor].size()) return std::nullopt;
    return std::exchange(parts_.rows[parts_.cursor][column], std::nullopt);
  }

 private:
  // What the statement layer fills, and reads without asking
  // (odbc_statement.h, PartsOf): it knows whether the read reached the
  // database.
  struct Parts {
    bool ok = false;
    std::string message;
    std::vector<std::string> columns;
    std::vector<std::vector<FieldValue>> rows;
    size_t cursor = 0;
    long long affectedRows = -1;
    // A failure of which the driver said that nothing of the statement ran
    // (or that was never sent).
    bool nothingRan = false;
    bool unreachable = false;
  };
  friend Parts& PartsOf(QueryResult& result);
  friend const Parts& PartsOf(const QueryResult& result);

  const Parts& readable() const {
    if (!asked_) ReadOfUnreachableDatabase();
    return parts_;
  }
  Parts parts_;
  mutable bool asked_ = false;
};

struct ExecResult {
  bool ok = false;
  long long affectedRows = -1;  // rows changed by a write; -1 when unknown
  std::string message;          // driver message on failure
  // A failure of which the driver said that nothing of the statement ran (or
  // that was never sent).
  bool nothingRan = false;
};

// Whether a statement that failed because its connection went away is sent
// again once the connection is open again (never inside a transaction: the
// transaction fails). What the server may have run before the connection
// went is never sent twice unless a second run is harmless; a statement of
// which the driver reported that nothing ran (SaysNothingRan) is sent again
// whatever it is.
enum class Resend {
  IfNothingRan,  // only then: writes, and any text an operator typed
  IfRead,        // also when its text only reads (ReadsOnly, dialect.h)
  Harmless,      // also otherwise: a second run changes nothing the first did
                 // not (the system's own marks, such as a login's online state)
};

// Runs a statement of the system's dialect (adapted to the engine). Also sets
// ref.lastAffectedRows and, on failure, ref.lastMessage.
ExecResult RunStatement(DatabaseRef& ref, std::string_view sql, Resend resend = Resend::IfNothingRan);
// A reader that needs only the first rows says so: the engine is asked for no
// more (a trailing limit where the statement takes one) and reading stops
// there.
constexpr size_t kAllRows = static_cast<size_t>(-1);
QueryResult RunQuery(DatabaseRef& ref, std::string_view sql, size_t maxRows = kAllRows,
                     Resend resend = Resend::IfRead);

// Runs a query and hands its rows over one at a time as they are fetched,
// instead of keeping them: `columns` sees the result's column names first,
// then `row` sees the fields of each row (NULL as nullopt), may move them out,
// and returns false to stop reading. `maxRows` as RunQuery's. The result
// tells ok() and message() as RunQuery's, without rows; a failure after some
// rows were handed over fails the whole query (the caller drops them).
QueryResult StreamQuery(DatabaseRef& ref, std::string_view sql,
                        const std::function<void(std::vector<std::string>&& columns)>& columns,
                        const std::function<bool(std::vector<FieldValue>& fields)>& row,
                        size_t maxRows = kAllRows, Resend resend = Resend::IfRead);

// Runs a query prepared once per connection: the first call on `ref` with a
// text prepares it (adapted to the engine) and keeps the prepared statement
// with the connection, which frees it when it closes (or is opened again);
// later calls with the same text only bind `parameters` (texts, in the order
// of the "?" marks) and run it. A connection keeps a few such statements,
// the one used longest ago giving way to a new text. A kept statement that
// the engine refuses to run (the tables it reads changed) is prepared anew
// once. On a connection another module opened (received through its
// ConnectionRef) nothing is kept: the query is prepared and freed each time.
QueryResult RunPreparedQuery(DatabaseRef& ref, std::string_view sql, const std::vector<std::string>& parameters);

// When StreamPreparedQuery prepares a text: at once, or only when the same
// text comes again on the connection (a text run once, such as a list's
// statement for one patient, costs no more than running it directly) and
// only on the engines whose drivers describe a kept statement's result as it
// is now (PostgreSQL, MariaDB); elsewhere such a text always runs directly.
enum class PrepareWhen { Always, Repeated };

// RunPreparedQuery with the rows handed over as StreamQuery hands them.
// PrepareWhen::Repeated applies to texts without parameters.
QueryResult StreamPreparedQuery(DatabaseRef& ref, std::string_view sql, const std::vector<std::string>& parameters,
                                const std::function<void(std::vector<std::string>&& columns)>& columns,
                                const std::function<bool(std::vector<FieldValue>& fields)>& row,
                                PrepareWhen when = PrepareWhen::Always);

// Runs the prepared query `prepared` (as RunPreparedQuery), hands its result
// to `between`, and then runs the query `following`, whose rows are handed
// over as StreamQuery hands them and whose result is returned. Where the
// engine takes several statements in one request both travel in one: the
// prepared statement is kept on the server under a name of its own (made
// the first time, freed with the connection) and run by that name before the
// query; `between` then runs while the query's result waits, and must run no
// statement when the prepared one succeeded. Elsewhere they run one after
// the other, `following` as StreamPreparedQuery with PrepareWhen::Repeated.
QueryResult RunPreparedWithQuery(DatabaseRef& ref, std::string_view prepared,
                                 const std::vector<std::string>& parameters,
                                 const std::function<void(const QueryResult& preparedResult)>& between,
                                 std::string_view following,
                                 const std::function<void(std::vector<std::string>&& columns)>& columns,
                                 const std::function<bool(std::vector<FieldValue>& fields)>& row);

// Runs several queries of the system's dialect, each a single statement, and
// gives one result per statement, in order. Where the engine takes several
// statements in one request (RunsQueriesInOneRequest) they travel together:
// one round trip for all, run as one unit, so when one fails every result
// reports that failure. Elsewhere they run one after another, as RunQuery.
std::vector<QueryResult> RunQueries(DatabaseRef& ref, const std::vector<std::string>& statements);
bool RunsQueriesInOneRequest(const DatabaseRef& ref);

// Runs a statement already written for the connection's engine (schema
// scripts), without adapting it.
ExecResult RunNativeStatement(DatabaseRef& ref, std::string_view sql);

// Sees the text of every statement this module sends to an engine, as sent
// (after adaptation), before it runs, and the transaction requests it makes
// of a server's driver as the words "begin", "commit" and "rollback": for
// tracing and for measuring what a piece of work sends. An empty observer
// (the default) sees nothing.
using StatementObserver = std::function<void(std::string_view sentText)>;
void SetStatementObserver(StatementObserver observer);

// ASCII case-insensitive, otherwise exact comparison of column names.
bool SameColumnName(std::string_view a, std::string_view b);
// The place of the column `name` (as SameColumnName compares) among `names`;
// -1 when none is called so.
int ColumnIndex(const std::vector<std::string>& names, std::string_view name);

}  // namespace vx
