#include "platform/odbc/odbc_result.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

#include "platform/odbc/dialect.h"
#include "platform/odbc/odbc_connection.h"
#include "platform/odbc/odbc_diagnostics.h"

namespace vx {
namespace {

StatementObserver& Observer() {
  static StatementObserver observer;
  return observer;
}

// The engine's text of a statement. The few statements that come again and
// again (a list's settings and its page at every fill) are adapted once and
// remembered while they keep coming. Plain statics behind a lock, not
// per-thread ones: a module library holding a per-thread object with a
// destructor can no longer be unloaded, and each module call is meant to
// load its library afresh.
std::string Adapted(std::string_view sql, Dbms dbms) {
  constexpr size_t kLongest = 8192;  // longer texts are rare and run once
  if (sql.size() > kLongest) return AdaptStatement(sql, dbms);
  struct Recent {
    std::string source, adapted;
    Dbms dbms = Dbms::Unknown;
    bool used = false;
  };
  static std::mutex lock;
  static std::array<Recent, 4> recent;
  static size_t next = 0;
  const std::lock_guard<std::mutex> hold(lock);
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

std::string StatementDiagnostics(SQLHSTMT h) {
  std::string d = DiagnosticText(SQL_HANDLE_STMT, h);
  return d.empty() ? "the statement failed without a driver message" : d;
}

// Sends `sql` (already adapted) on `stmt`.
SQLRETURN ExecuteText(SQLHSTMT stmt, const std::string& sql) {
  ObserveSent(sql);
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
  // Freeing the handle closes its cursor and drops any results not read.
  ~Statement() {
    if (handle_) SQLFreeHandle(SQL_HANDLE_STMT, handle_);
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  SQLHSTMT handle() const { return handle_; }
  // Hands the statement over to the caller, who frees it.
  SQLHSTMT release() { return std::exchange(handle_, static_cast<SQLHSTMT>(SQL_NULL_HSTMT)); }
  const std::string& message() const { return message_; }
  std::string diagnostics() const { return StatementDiagnostics(handle_); }

 private:
  SQLHSTMT handle_ = SQL_NULL_HSTMT;
  std::string message_;
};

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

int ColumnIndex(const std::vector<std::string>& names, std::string_view name) {
  for (size_t i = 0; i < names.size(); ++i)
    if (SameColumnName(names[i], name)) return static_cast<int>(i);
  return -1;
}

int QueryResult::columnIndex(std::string_view name) const { return ColumnIndex(columns_, name); }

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

ExecResult RunStatement(DatabaseRef& ref, std::string_view sql) {
  return Execute(ref, AdaptStatement(sql, DatabaseDbms(ref)));
}

ExecResult RunNativeStatement(DatabaseRef& ref, std::string_view sql) {
  return Execute(ref, std::string(sql));
}

namespace {

using ColumnsReader = std::function<void(std::vector<std::string>&&)>;
using RowReader = std::function<bool(std::vector<FieldValue>&)>;

// Reads the current result of `h` after an execution or SQLMoreResults that
// answered `rc`: the column names go to `columns`, then the fields of up to
// `maxRows` rows, one row at a time as each is fetched, to `row` (which may
// move them out, and returns false to stop). False on a failure, whose
// message lands in `message` and in `ref`; what was handed over before it
// counts for nothing then.
bool ReadRows(DatabaseRef& ref, SQLHSTMT h, SQLRETURN rc, size_t maxRows, const ColumnsReader& columns,
              const RowReader& row, std::string& message, long long& affectedRows) {
  auto fail = [&] {
    message = ScrubSecrets(StatementDiagnostics(h));
    SetDatabaseMessage(ref, message);
    return false;
  };
  if (rc != SQL_NO_DATA && !SQL_SUCCEEDED(rc)) return fail();
  SQLSMALLINT count = 0;
  if (rc != SQL_NO_DATA) SQLNumResultCols(h, &count);
  if (count == 0) {
    SQLLEN rows = 0;
    if (rc != SQL_NO_DATA && !SQL_SUCCEEDED(SQLRowCount(h, &rows))) rows = -1;
    affectedRows = rows;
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

// The current result of `h` (columns and up to `maxRows` rows) kept whole.
QueryResult ReadCurrentResult(DatabaseRef& ref, SQLHSTMT h, SQLRETURN rc, size_t maxRows = kAllRows) {
  QueryResult result;
  const bool ok = ReadRows(
      ref, h, rc, maxRows, [&](std::vector<std::string>&& names) { result.columns_ = std::move(names); },
      [&](std::vector<FieldValue>& fields) {
        result.rows_.push_back(std::move(fields));
        return true;
      },
      result.message_, result.affectedRows_);
  if (!ok) {
    result.rows_.clear();
    result.columns_.clear();
  }
  result.ok_ = ok;
  return result;
}

QueryResult FailedResult(DatabaseRef& ref, const std::string& message) {
  QueryResult result;
  result.message_ = message;
  SetDatabaseMessage(ref, message);
  return result;
}

}  // namespace

namespace {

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

}  // namespace

QueryResult RunQuery(DatabaseRef& ref, std::string_view sql, size_t maxRows) {
  Statement stmt(ref);
  if (!stmt.handle()) return FailedResult(ref, stmt.message());
  return ReadCurrentResult(ref, stmt.handle(), SendQuery(ref, stmt, sql, maxRows), maxRows);
}

QueryResult StreamQuery(DatabaseRef& ref, std::string_view sql,
                        const std::function<void(std::vector<std::string>&& columns)>& columns,
                        const std::function<bool(std::vector<FieldValue>& fields)>& row, size_t maxRows) {
  Statement stmt(ref);
  if (!stmt.handle()) return FailedResult(ref, stmt.message());
  QueryResult result;
  result.ok_ = ReadRows(ref, stmt.handle(), SendQuery(ref, stmt, sql, maxRows), maxRows, columns, row,
                        result.message_, result.affectedRows_);
  return result;
}

namespace {

// The statements kept on a connection live in its fixed-layout places, the
// most recently used first. A place with a text but no handle holds a text
// run once without being prepared (see PrepareWhen::Repeated).
// A statement kept on the server under a name (see RunPreparedWithQuery)
// has no handle; its place holds its name and its text.
constexpr char kServerMark = '\x01';
bool IsServerPlace(const DatabaseRef& ref, size_t place) {
  return ref.preparedTexts[place] && ref.preparedTexts[place][0] == kServerMark;
}
std::string ServerName(const std::string& text) {
  uint64_t hash = 1469598103934665603ULL;
  for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ULL;
  std::string name = "vx_0000000000000000";
  for (size_t i = name.size(); hash != 0; hash >>= 4) name[--i] = "0123456789abcdef"[hash & 15];
  return name;
}

void FreePlace(DatabaseRef& ref, size_t place) {
  if (ref.preparedHandles[place]) SQLFreeHandle(SQL_HANDLE_STMT, static_cast<SQLHSTMT>(ref.preparedHandles[place]));
  // A statement named on the server goes with its place, while the
  // connection is there to hear of it (closing ends them all anyway).
  if (IsServerPlace(ref, place) && IsDatabaseOpen(ref) && ref.transaction == 0)
    RunNativeStatement(ref, "DEALLOCATE " + ServerName(ref.preparedTexts[place] + 1));
  std::free(ref.preparedTexts[place]);
  ref.preparedHandles[place] = nullptr;
  ref.preparedTexts[place] = nullptr;
}

// Moves the place to the front (most recently used) and returns 0.
size_t ToFront(DatabaseRef& ref, size_t place) {
  void* handle = ref.preparedHandles[place];
  char* text = ref.preparedTexts[place];
  for (size_t i = place; i > 0; --i) {
    ref.preparedHandles[i] = ref.preparedHandles[i - 1];
    ref.preparedTexts[i] = ref.preparedTexts[i - 1];
  }
  ref.preparedHandles[0] = handle;
  ref.preparedTexts[0] = text;
  return 0;
}

// The place of `text`, or kPreparedQueries.
size_t FindPlace(const DatabaseRef& ref, const std::string& text) {
  for (size_t i = 0; i < kPreparedQueries; ++i)
    if (ref.preparedTexts[i] && text == ref.preparedTexts[i]) return i;
  return kPreparedQueries;
}

// A new front place for `text`: the least recently used one gives way.
void TakePlace(DatabaseRef& ref, const std::string& text) {
  FreePlace(ref, kPreparedQueries - 1);
  ToFront(ref, kPreparedQueries - 1);
  ref.preparedTexts[0] = strdup(text.c_str());
}

// Prepares the front place's text; false (and the message in `ref`) when the
// engine refuses it.
bool PrepareFront(DatabaseRef& ref, std::string& message) {
  Statement stmt(ref);
  if (!stmt.handle()) {
    message = stmt.message();
    return false;
  }
  const char* text = ref.preparedTexts[0];
  if (!SQL_SUCCEEDED(SQLPrepare(stmt.handle(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(text)),
                                static_cast<SQLINTEGER>(std::strlen(text))))) {
    message = ScrubSecrets(stmt.diagnostics());
    return false;
  }
  ref.preparedHandles[0] = stmt.release();
  return true;
}

}  // namespace

void FreePreparedQueries(DatabaseRef& ref) {
  // The connection is closing: statements named on the server end with it.
  for (size_t place = 0; place < kPreparedQueries; ++place)
    if (IsServerPlace(ref, place)) ref.preparedTexts[place][0] = '\0';
  for (size_t place = 0; place < kPreparedQueries; ++place) FreePlace(ref, place);
}

QueryResult StreamPreparedQuery(DatabaseRef& ref, std::string_view sql, const std::vector<std::string>& parameters,
                                const std::function<void(std::vector<std::string>&& columns)>& columns,
                                const std::function<bool(std::vector<FieldValue>& fields)>& row, PrepareWhen when) {
  if (!IsDatabaseOpen(ref)) return FailedResult(ref, "the database connection is not open");
  const std::string adapted = Adapted(sql, DatabaseDbms(ref));
  // The SQLite driver keeps describing a prepared statement's result as it
  // was when prepared, even after its tables changed ("select *" would miss
  // a new column): there a statement prepared only for being repeated runs
  // directly instead.
  if (when == PrepareWhen::Repeated && DatabaseDbms(ref) != Dbms::PostgreSQL && DatabaseDbms(ref) != Dbms::MariaDB)
    return StreamQuery(ref, sql, columns, row);
  size_t place = FindPlace(ref, adapted);
  const bool keptBefore = place < kPreparedQueries && ref.preparedHandles[place];
  if (place < kPreparedQueries) {
    ToFront(ref, place);
  } else {
    TakePlace(ref, adapted);
    if (when == PrepareWhen::Repeated && parameters.empty()) {
      // Run once as it is; prepared if it comes again.
      Statement stmt(ref);
      if (!stmt.handle()) return FailedResult(ref, stmt.message());
      QueryResult result;
      result.ok_ = ReadRows(ref, stmt.handle(), ExecuteText(stmt.handle(), adapted), kAllRows, columns, row,
                            result.message_, result.affectedRows_);
      return result;
    }
  }
  std::string message;
  if (!ref.preparedHandles[0] && !PrepareFront(ref, message)) {
    FreePlace(ref, 0);
    return FailedResult(ref, message);
  }
  for (int attempt = 0;; ++attempt) {
    const auto h = static_cast<SQLHSTMT>(ref.preparedHandles[0]);
    std::vector<SQLLEN> lengths(parameters.size());
    for (size_t i = 0; i < parameters.size(); ++i) {
      lengths[i] = static_cast<SQLLEN>(parameters[i].size());
      SQLBindParameter(h, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                       std::max<SQLULEN>(1, parameters[i].size()), 0, const_cast<char*>(parameters[i].data()),
                       lengths[i], &lengths[i]);
    }
    ObserveSent(adapted);
    const SQLRETURN rc = SQLExecute(h);
    // A statement kept from before may have gone stale (the tables it reads
    // changed): it is prepared anew once, outside a transaction (inside one
    // the failure stands, as any other).
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA && keptBefore && attempt == 0 && ref.transaction == 0) {
      SQLFreeHandle(SQL_HANDLE_STMT, h);
      ref.preparedHandles[0] = nullptr;
      if (PrepareFront(ref, message)) continue;
      FreePlace(ref, 0);
      return FailedResult(ref, message);
    }
    QueryResult result;
    result.ok_ = ReadRows(ref, h, rc, kAllRows, columns, row, result.message_, result.affectedRows_);
    SQLFreeStmt(h, SQL_CLOSE);
    SQLFreeStmt(h, SQL_RESET_PARAMS);
    // A statement that failed is prepared anew next time (what it reads may
    // be there by then).
    if (!result.ok()) FreePlace(ref, 0);
    return result;
  }
}

QueryResult RunPreparedQuery(DatabaseRef& ref, std::string_view sql, const std::vector<std::string>& parameters) {
  QueryResult result;
  QueryResult run = StreamPreparedQuery(
      ref, sql, parameters, [&](std::vector<std::string>&& names) { result.columns_ = std::move(names); },
      [&](std::vector<FieldValue>& fields) {
        result.rows_.push_back(std::move(fields));
        return true;
      });
  if (!run.ok()) return run;
  result.ok_ = true;
  result.affectedRows_ = run.affectedRows_;
  return result;
}

namespace {

// The text with its "?" marks outside literals and names numbered $1, $2 ...
std::string DollarMarks(const std::string& text) {
  std::string out;
  int n = 0;
  char quote = 0;
  for (char c : text) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '?') {
      out += "$" + std::to_string(++n);
      continue;
    }
    out += c;
  }
  return out;
}

}  // namespace

QueryResult RunPreparedWithQuery(DatabaseRef& ref, std::string_view prepared,
                                 const std::vector<std::string>& parameters,
                                 const std::function<void(const QueryResult& preparedResult)>& between,
                                 std::string_view following,
                                 const std::function<void(std::vector<std::string>&& columns)>& columns,
                                 const std::function<bool(std::vector<FieldValue>& fields)>& row) {
  auto apart = [&] {
    between(RunPreparedQuery(ref, prepared, parameters));
    return StreamPreparedQuery(ref, following, {}, columns, row, PrepareWhen::Repeated);
  };
  if (!RunsQueriesInOneRequest(ref) || !IsDatabaseOpen(ref)) return apart();
  // The statement kept by name is the same at every call of a caller: its
  // adapted text is remembered, its mark and name follow from it.
  const std::string adapted = Adapted(prepared, DatabaseDbms(ref));
  const std::string marked = std::string(1, kServerMark) + adapted;
  const std::string name = ServerName(adapted);
  size_t place = FindPlace(ref, marked);
  if (place < kPreparedQueries) {
    ToFront(ref, place);
  } else {
    const std::string body = DollarMarks(adapted);
    if (!RunNativeStatement(ref, "PREPARE " + name + " AS " + std::string(WithoutClosing(body))).ok) return apart();
    TakePlace(ref, marked);
  }
  std::string batch = "EXECUTE " + name;
  for (size_t i = 0; i < parameters.size(); ++i) {
    std::string quoted = "'";
    for (char c : parameters[i]) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    batch += (i == 0 ? "(" : ",") + quoted + "'";
  }
  if (!parameters.empty()) batch += ")";
  batch += ";\n";
  batch += WithoutClosing(Adapted(following, DatabaseDbms(ref)));
  Statement stmt(ref);
  if (!stmt.handle()) return FailedResult(ref, stmt.message());
  SQLRETURN rc = ExecuteText(stmt.handle(), batch);
  QueryResult preparedResult;
  if (SQL_SUCCEEDED(rc)) preparedResult = ReadCurrentResult(ref, stmt.handle(), rc);
  if (!SQL_SUCCEEDED(rc) || !preparedResult.ok()) {
    // The named statement may be gone (or the query fails): both run apart,
    // the statement prepared anew on the next request.
    if (const size_t kept = FindPlace(ref, marked); kept < kPreparedQueries) FreePlace(ref, kept);
    return apart();
  }
  between(preparedResult);
  rc = SQLMoreResults(stmt.handle());
  if (rc == SQL_NO_DATA) return FailedResult(ref, "the database answered fewer results than statements");
  QueryResult result;
  result.ok_ = ReadRows(ref, stmt.handle(), rc, kAllRows, columns, row, result.message_, result.affectedRows_);
  return result;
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
    const std::string adapted = AdaptStatement(sql, DatabaseDbms(ref));
    if (!batch.empty()) batch += ";\n";
    batch += WithoutClosing(adapted);
  }
  SQLRETURN rc = ExecuteText(stmt.handle(), batch);
  if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
    // The request ran as one: nothing of it counts.
    results.assign(statements.size(), ReadCurrentResult(ref, stmt.handle(), rc));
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
    results.push_back(ReadCurrentResult(ref, stmt.handle(), rc));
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
