// Several statements in one request, where the engine takes them
// (PostgreSQL): RunQueries, and RunPreparedWithQuery's named statement run
// before the query that follows it.
#include <sqlext.h>

#include "platform/odbc/dialect.h"
#include "platform/odbc/odbc_connection.h"
#include "platform/odbc/odbc_result.h"
#include "platform/odbc/odbc_statement.h"
#include "platform/odbc/prepared_statements.h"

namespace vx {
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
      out += '$';
      out += std::to_string(++n);
      continue;
    }
    out += c;
  }
  return out;
}

std::vector<QueryResult> RunBatchOnce(DatabaseRef& ref, const std::vector<std::string>& statements) {
  std::vector<QueryResult> results;
  Statement stmt(ref);
  if (!stmt.handle()) {
    results.assign(statements.size(), stmt.failed(ref));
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
                       FailedResult(ref, "the database answered fewer results than statements", false));
        return results;
      }
    }
    results.push_back(ReadCurrentResult(ref, stmt.handle(), rc));
    if (!PartsOf(results.back()).ok) {
      // The request ran as one unit: a failure anywhere fails all of it.
      for (QueryResult& earlier : results) earlier = results.back();
      results.resize(statements.size(), results.back());
      return results;
    }
  }
  return results;
}

}  // namespace

bool RunsQueriesInOneRequest(const DatabaseRef& ref) { return DatabaseDbms(ref) == Dbms::PostgreSQL; }

std::vector<QueryResult> RunQueries(DatabaseRef& ref, const std::vector<std::string>& statements) {
  std::vector<QueryResult> results;
  if (statements.size() < 2 || !RunsQueriesInOneRequest(ref)) {
    for (const std::string& sql : statements) results.push_back(RunQuery(ref, sql));
    return results;
  }
  if (!ReadyForRequest(ref)) {
    results.assign(statements.size(), UnsentRead(ref));
    return results;
  }
  results = RunBatchOnce(ref, statements);
  if (!PartsOf(results.front()).ok && ReopenedToSendAgain(ref, statements, PartsOf(results.front()).nothingRan))
    results = RunBatchOnce(ref, statements);
  for (QueryResult& result : results) NoteReadEnd(ref, result);
  return results;
}

QueryResult RunPreparedWithQuery(DatabaseRef& ref, std::string_view prepared,
                                 const std::vector<std::string>& parameters,
                                 const std::function<void(const QueryResult& preparedResult)>& between,
                                 std::string_view following,
                                 const std::function<void(std::vector<std::string>&& columns)>& columns,
                                 const std::function<bool(std::vector<FieldValue>& fields)>& row) {
  // Each part runs (and, after a lost connection, runs again) as its own
  // request.
  auto apart = [&] {
    between(RunPreparedQuery(ref, prepared, parameters));
    return StreamPreparedQuery(ref, following, {}, columns, row, PrepareWhen::Repeated);
  };
  if (!RunsQueriesInOneRequest(ref)) return apart();
  if (!ReadyForRequest(ref)) {
    const QueryResult failed = UnsentRead(ref);
    between(failed);
    return failed;
  }
  ConnectionRecord* record = FindConnectionRecord(ref);
  if (!record) return apart();
  // The statement kept by name is the same at every call of a caller: its
  // adapted text is remembered, its name follows from it.
  const std::string adapted = Adapted(prepared, DatabaseDbms(ref));
  const std::string name = ServerStatementName(adapted);
  if (const size_t place = FindKeptStatement(*record, adapted, true); place < record->statements.size()) {
    UseKeptStatement(*record, place);
  } else {
    const std::string body = DollarMarks(adapted);
    if (!RunNativeStatement(ref, "PREPARE " + name + " AS " + std::string(WithoutClosing(body))).ok) return apart();
    KeepStatement(ref, *record, adapted, true);
  }
  std::string batch = "EXECUTE " + name;
  for (size_t i = 0; i < parameters.size(); ++i) {
    batch += i == 0 ? '(' : ',';
    batch += Quote(parameters[i]);
  }
  if (!parameters.empty()) batch += ")";
  batch += ";\n";
  batch += WithoutClosing(Adapted(following, DatabaseDbms(ref)));
  // Every read returned from here has its end noted, as every other read's:
  // one whose connection went under it is unreachable, not failed.
  auto noted = [&ref](QueryResult result) {
    NoteReadEnd(ref, result);
    return result;
  };
  {
    // The statement is freed before anything runs apart: running apart may
    // open a lost connection again, which frees the old one's statements.
    Statement stmt(ref);
    if (!stmt.handle()) return noted(stmt.failed(ref));
    SQLRETURN rc = ExecuteText(stmt.handle(), batch);
    QueryResult preparedResult;
    if (SQL_SUCCEEDED(rc)) preparedResult = ReadCurrentResult(ref, stmt.handle(), rc);
    if (SQL_SUCCEEDED(rc) && PartsOf(preparedResult).ok) {
      between(preparedResult);
      rc = SQLMoreResults(stmt.handle());
      if (rc == SQL_NO_DATA)
        return noted(FailedResult(ref, "the database answered fewer results than statements", false));
      QueryResult result;
      PartsOf(result).ok = ReadRows(ref, stmt.handle(), rc, kAllRows, columns, row, result);
      return noted(std::move(result));
    }
  }
  // The named statement may be gone, the query may fail, or the connection
  // may be lost: both run apart, the statement prepared anew on the next
  // request.
  if (ConnectionRecord* kept = FindConnectionRecord(ref))
    if (const size_t place = FindKeptStatement(*kept, adapted, true); place < kept->statements.size())
      FreeKeptStatement(ref, *kept, place);
  return apart();
}

}  // namespace vx
