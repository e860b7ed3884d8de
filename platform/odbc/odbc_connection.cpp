#include "platform/odbc/odbc_connection.h"

#include <sql.h>
#include <sqlext.h>

#include <cctype>
#include <cstring>
#include <utility>

#include "platform/odbc/connection_records.h"
#include "platform/odbc/odbc_diagnostics.h"
#include "platform/odbc/odbc_result.h"
#include "platform/odbc/odbc_statement.h"
#include "platform/os/keep_loaded.h"

namespace vx {
namespace {

// MariaDB sessions: backslashes in literals are plain characters (values are
// quoted only by doubling single quotes), double quotes are not identifiers,
// texts travel as UTF-8 with four-byte characters, and a read inside a
// transaction sees what other sessions committed before it (as on
// PostgreSQL), not a snapshot taken at the transaction's first read: a
// document is compared with the row as it now is.
const char* const kMariaDbSession[] = {
    "SET character_set_client=utf8mb4, character_set_connection=utf8mb4, character_set_results=utf8mb4, collation_connection=utf8mb4_bin",
    "SET SESSION sql_mode='STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,"
    "NO_ENGINE_SUBSTITUTION,NO_BACKSLASH_ESCAPES'",
    "SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED",
};

// PostgreSQL sessions: texts travel as UTF-8, a backslash in a literal is
// a plain character, and a statement ends after kQueryTimeoutSeconds.
static_assert(kQueryTimeoutSeconds == 60, "the PostgreSQL session sets the same limit");
const char* const kPostgreSqlSession[] = {
    "SET client_encoding TO 'UTF8'",
    "SET standard_conforming_strings TO on",
    "SET statement_timeout TO '60s'",
};

std::string ProductName(SQLHDBC dbc) {
  char name[256] = {};
  SQLSMALLINT len = 0;
  if (!SQL_SUCCEEDED(SQLGetInfo(dbc, SQL_DBMS_NAME, name, sizeof name, &len))) return {};
  return name;
}

bool SetUpSession(DatabaseRef& ref) {
  auto run = [&](const char* const* begin, const char* const* end) {
    for (auto it = begin; it != end; ++it)
      if (!RunNativeStatement(ref, *it).ok) return false;
    return true;
  };
  switch (static_cast<Dbms>(ref.dbms)) {
    case Dbms::MariaDB:
      return run(std::begin(kMariaDbSession), std::end(kMariaDbSession));
    case Dbms::PostgreSQL:
      return run(std::begin(kPostgreSqlSession), std::end(kPostgreSqlSession));
    default:
      return true;
  }
}

}  // namespace

namespace {

// Opens `connectionString` into `ref`, which holds no connection, the same
// way every time: the first opening and every opening again after the
// server went away get the same attributes and session set-up.
bool Connect(DatabaseRef& ref, const std::string& connectionString, int loginTimeoutSeconds) {
  ref.owner = 1;
  ref.transaction = 0;
  ref.lastAffectedRows = -1;
  ref.lastMessage[0] = '\0';

  // The driver manager keeps its settings and drivers in memory of its own:
  // it stays loaded once a module library has brought it in.
  static const bool kept = KeepLibraryLoaded(reinterpret_cast<const void*>(&SQLAllocHandle));
  (void)kept;
  SQLHENV env = SQL_NULL_HENV;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) {
    SetDatabaseMessage(ref, "ODBC environment cannot be created");
    return false;
  }
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLHDBC dbc = SQL_NULL_HDBC;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
    SetDatabaseMessage(ref, DiagnosticText(SQL_HANDLE_ENV, env));
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return false;
  }
  SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT,
                    reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(loginTimeoutSeconds)), 0);
  SQLSetConnectAttr(dbc, SQL_ATTR_CONNECTION_TIMEOUT,
                    reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(kQueryTimeoutSeconds)), 0);

  SQLSMALLINT outLen = 0;
  SQLRETURN rc = SQLDriverConnect(
      dbc, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(connectionString.c_str())),
      SQL_NTS, nullptr, 0, &outLen, SQL_DRIVER_NOPROMPT);
  if (!SQL_SUCCEEDED(rc)) {
    SetDatabaseMessage(ref, DiagnosticText(SQL_HANDLE_DBC, dbc));
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return false;
  }
  SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);

  ref.henv = env;
  ref.hdbc = dbc;
  ref.connected = 1;
  ref.dbms = static_cast<int32_t>(DbmsFromProductName(ProductName(dbc)));
  AddConnectionRecord(ref, connectionString);
  if (!SetUpSession(ref)) {
    std::string message = LastDatabaseMessage(ref);
    CloseDatabase(ref);
    SetDatabaseMessage(ref, message);
    return false;
  }
  ref.lastAffectedRows = -1;
  return true;
}

// Disconnects and frees the handles of `ref` (which it owns) and what this
// copy of the code kept for them.
void FreeConnection(DatabaseRef& ref) {
  DropConnectionRecord(ref);
  if (ref.hdbc) {
    // A lost connection is disconnected as well: the driver frees what it
    // holds for it only then.
    SQLDisconnect(static_cast<SQLHDBC>(ref.hdbc));
    SQLFreeHandle(SQL_HANDLE_DBC, static_cast<SQLHDBC>(ref.hdbc));
  }
  if (ref.henv) SQLFreeHandle(SQL_HANDLE_ENV, static_cast<SQLHENV>(ref.henv));
  ref.hdbc = nullptr;
  ref.henv = nullptr;
  ref.connected = 0;
  ref.dbms = 0;
}

// Opens the lost connection of `ref` again with the text that opened it,
// in place: the window keeps its DatabaseRef and all that refers to it. What
// belonged to the old connection (its prepared statements, its handles) is
// dropped only once the new one is open; until then `ref` stays lost.
bool Reopen(DatabaseRef& ref) {
  // Inside a transaction the connection stays lost: the rest of the
  // transaction was undone with the old one and must not run on a new one.
  // The opening's own session set-up never opens again in turn.
  static bool reopening = false;
  const ConnectionRecord* record = FindConnectionRecord(ref);
  if (!record || ref.transaction != 0 || reopening) return false;
  struct Guard {
    Guard() { reopening = true; }
    ~Guard() { reopening = false; }
  } guard;
  const std::string connectionString = record->connectionString;
  const std::string lostMessage = LastDatabaseMessage(ref);
  DatabaseRef fresh;
  if (!Connect(fresh, connectionString, kReopenTimeoutSeconds)) {
    SetDatabaseMessage(ref, lostMessage + "\n" + LastDatabaseMessage(fresh));
    return false;
  }
  FreeConnection(ref);
  ref.henv = std::exchange(fresh.henv, nullptr);
  ref.hdbc = std::exchange(fresh.hdbc, nullptr);
  ref.dbms = std::exchange(fresh.dbms, 0);
  ref.connected = std::exchange(fresh.connected, 0);
  ref.lastAffectedRows = -1;
  return true;
}

}  // namespace

bool OpenDatabase(DatabaseRef& ref, const std::string& connectionString) {
  CloseDatabase(ref);
  return Connect(ref, connectionString, kLoginTimeoutSeconds);
}

void CloseDatabase(DatabaseRef& ref) {
  if (!ref.owner) return;
  // Disconnecting ends an open transaction without writing it.
  ref.transaction = 0;
  FreeConnection(ref);
}

bool IsDatabaseOpen(const DatabaseRef& ref) { return ref.connected && ref.hdbc; }

bool ConnectionLost(const DatabaseRef& ref) { return !ref.connected && ref.hdbc; }

bool ReadyForRequest(DatabaseRef& ref) {
  if (IsDatabaseOpen(ref)) return true;
  if (!ConnectionLost(ref)) {
    SetDatabaseMessage(ref, "the database connection is not open");
    return false;
  }
  return Reopen(ref);
}

bool ReopenedAfterLoss(DatabaseRef& ref) { return ConnectionLost(ref) && Reopen(ref); }

void NoteReadEnd(const DatabaseRef& ref, QueryResult& result) {
  PartsOf(result).unreachable = !PartsOf(result).ok && ConnectionLost(ref) && ref.transaction == 0;
}

Dbms DatabaseDbms(const DatabaseRef& ref) { return static_cast<Dbms>(ref.dbms); }

std::string LastDatabaseMessage(const DatabaseRef& ref) {
  return std::string(ref.lastMessage, strnlen(ref.lastMessage, kDatabaseRefMessageSize));
}

bool LastFailureBrokeUniqueKey(const DatabaseRef& ref) {
  // The message begins with the driver's first diagnostic record, "[SQLSTATE] text".
  const std::string message = LastDatabaseMessage(ref);
  return message.rfind("[23505]", 0) == 0 || message.rfind("[23000]", 0) == 0;
}

long long LastAffectedRows(const DatabaseRef& ref) { return ref.lastAffectedRows; }

namespace {

bool SetAutocommit(DatabaseRef& ref, bool on) {
  const SQLRETURN rc =
      SQLSetConnectAttr(static_cast<SQLHDBC>(ref.hdbc), SQL_ATTR_AUTOCOMMIT,
                        reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), 0);
  if (SQL_SUCCEEDED(rc)) return true;
  NoteFailure(ref, SQL_HANDLE_DBC, ref.hdbc);
  return false;
}

CommittedHook& Committed() {
  static CommittedHook hook;
  return hook;
}

// PostgreSQL's driver sends its begin together with the first statement of
// a transaction: one statement sent now finds a connection that was lost
// while idle.
bool AskServerAtBegin(DatabaseRef& ref) {
  Statement stmt(ref);
  if (!stmt.handle()) return false;
  if (SQL_SUCCEEDED(ExecuteText(stmt.handle(), "select 1"))) return true;
  NoteFailure(ref, SQL_HANDLE_STMT, stmt.handle());
  return false;
}

// Ends the transaction of a server connection through the driver.
bool EndServerTransaction(DatabaseRef& ref, SQLSMALLINT completion) {
  const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, static_cast<SQLHDBC>(ref.hdbc), completion);
  if (SQL_SUCCEEDED(rc)) return true;
  NoteFailure(ref, SQL_HANDLE_DBC, ref.hdbc);
  return false;
}

}  // namespace

bool BeginTransaction(DatabaseRef& ref) {
  if (ref.transaction != 0) return false;  // one transaction at a time
  if (!ReadyForRequest(ref)) return false;
  for (int attempt = 0;; ++attempt) {
    bool begun;
    if (DatabaseDbms(ref) == Dbms::SQLite) {
      // The driver's own transactions begin deferred: a transaction that
      // read first and then wants to write can be refused at once when
      // another connection writes meanwhile. Taking the write lock at the
      // begin makes every transaction wait its turn instead.
      begun = RunNativeStatement(ref, "BEGIN IMMEDIATE").ok;
    } else {
      ObserveSent("begin");
      // Statements that went on committing one by one would be no transaction.
      begun = SetAutocommit(ref, false);
      if (begun && DatabaseDbms(ref) == Dbms::PostgreSQL && !AskServerAtBegin(ref)) {
        begun = false;
        if (IsDatabaseOpen(ref)) SetAutocommit(ref, true);
      }
    }
    if (begun) break;
    // Nothing is written yet: a connection that turns out lost here is
    // opened again and the transaction begins on the new one.
    if (attempt == 0 && ReopenedAfterLoss(ref)) continue;
    return false;
  }
  ref.transaction = 1;
  return true;
}

bool CommitTransaction(DatabaseRef& ref) {
  if (ref.transaction == 0) return false;
  if (ref.transaction == 2) {
    RollbackTransaction(ref);
    return false;
  }
  bool committed;
  if (DatabaseDbms(ref) == Dbms::SQLite) {
    committed = RunNativeStatement(ref, "COMMIT").ok;
  } else {
    ObserveSent("commit");
    committed = EndServerTransaction(ref, SQL_COMMIT);
  }
  if (committed && Committed() && Committed()(ref)) {
    committed = false;
    if (ref.hdbc) ref.connected = 0;
    SetDatabaseMessage(ref, "[08S01] the connection was lost before the commit was answered");
  }
  if (!committed) {
    // A transaction the server refused to commit is undone whole; one whose
    // connection went at the commit may be stored or not (ConnectionLost
    // tells the caller to look).
    const std::string message = LastDatabaseMessage(ref);
    RollbackTransaction(ref);
    SetDatabaseMessage(ref, message);
    return false;
  }
  if (DatabaseDbms(ref) != Dbms::SQLite) SetAutocommit(ref, true);
  ref.transaction = 0;
  return true;
}

bool RollbackTransaction(DatabaseRef& ref) {
  if (ref.transaction == 0) return true;
  ref.transaction = 0;
  if (!IsDatabaseOpen(ref)) return false;
  // The message of what failed stays the last message.
  const std::string message = LastDatabaseMessage(ref);
  bool rolledBack;
  if (DatabaseDbms(ref) == Dbms::SQLite) {
    rolledBack = RunNativeStatement(ref, "ROLLBACK").ok;
  } else {
    ObserveSent("rollback");
    rolledBack = EndServerTransaction(ref, SQL_ROLLBACK);
    SetAutocommit(ref, true);
  }
  SetDatabaseMessage(ref, message);
  return rolledBack;
}

void SetCommittedHook(CommittedHook hook) { Committed() = std::move(hook); }

bool InTransaction(const DatabaseRef& ref) { return ref.transaction != 0; }

bool TransactionFailed(const DatabaseRef& ref) { return ref.transaction == 2; }

std::optional<long long> LastInsertedId(DatabaseRef& ref) {
  const char* statement = nullptr;
  switch (DatabaseDbms(ref)) {
    case Dbms::SQLite: statement = "select last_insert_rowid()"; break;
    case Dbms::PostgreSQL: statement = "select lastval()"; break;
    case Dbms::MariaDB: statement = "select last_insert_id()"; break;
    default: return std::nullopt;
  }
  // Nothing to be read, whatever the reason: the caller cannot tell the row.
  QueryResult result = RunQuery(ref, statement, 1);
  if (result.unreachable() || !result.ok() || result.atEnd()) return std::nullopt;
  const std::string text = result.text(size_t{0});
  long long id = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    id = id * 10 + (c - '0');
  }
  if (text.empty() || id <= 0) return std::nullopt;
  return id;
}

std::string ScrubSecrets(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
  auto keyAt = [&](size_t i, const char* key) {
    size_t n = std::strlen(key);
    if (i + n > text.size()) return false;
    if (i > 0) {
      char p = text[i - 1];
      if (std::isalnum(static_cast<unsigned char>(p)) || p == '_') return false;
    }
    for (size_t k = 0; k < n; ++k)
      if (lower(text[i + k]) != key[k]) return false;
    return true;
  };
  size_t i = 0;
  while (i < text.size()) {
    size_t keyLen = 0;
    if (keyAt(i, "pwd=")) keyLen = 4;
    else if (keyAt(i, "password=")) keyLen = 9;
    if (keyLen == 0) {
      out += text[i++];
      continue;
    }
    out.append(text, i, keyLen);
    out += "***";
    i += keyLen;
    // A braced value may hold ";"; otherwise the value ends at ";" or the line.
    if (i < text.size() && text[i] == '{') {
      size_t close = text.find('}', i);
      i = close == std::string::npos ? text.size() : close + 1;
    } else {
      while (i < text.size() && text[i] != ';' && text[i] != '\n' && text[i] != '\'' &&
             text[i] != '"')
        ++i;
    }
  }
  return out;
}

}  // namespace vx
