#pragma once
// Opening and closing the ODBC connection of a DatabaseRef. Connections open
// without any prompt, learn their engine, and set up their session so that
// statements of the system's dialect mean the same on every engine.
//
// A connection whose server went away (the session was ended, the server
// stopped or restarted, the network dropped it) is marked lost by the
// request that finds it so, and the copy of this code that opened it opens
// it again in place, once per request, with the same text and the same
// session set-up, dropping what belonged to the old one (its prepared
// statements and handles). Outside a transaction the statement that failed
// for the lost connection then runs once more on the new one where running
// it twice is harmless or nothing of it ran (Resend, odbc_result.h); any
// other (a write the server may have applied) fails, and the next request
// runs on the new connection. Inside a transaction nothing is opened again
// or retried: the transaction fails (the server undid it with the old
// session), and the next one begins on a new connection. While the server
// stays away every request fails: writes fail, and a read's result says
// that it could not reach the server (QueryResult::unreachable), so that no
// caller takes it for an answer.
#include <functional>
#include <optional>
#include <string>

#include "platform/odbc/database_ref.h"
#include "platform/odbc/dialect.h"

namespace vx {

// Seconds a connection attempt and a statement may take before they fail, so
// that a server that stopped answering gives a failure instead of a hang.
inline constexpr int kLoginTimeoutSeconds = 10;
inline constexpr int kQueryTimeoutSeconds = 60;
// Opening a lost connection again waits less: every request on it while the
// server is away tries once.
inline constexpr int kReopenTimeoutSeconds = 5;

// Closes what `ref` had open, then opens `connectionString` with
// SQLDriverConnect (SQL_DRIVER_NOPROMPT). On failure `ref` stays closed and
// ref.lastMessage holds the driver's message without any password.
bool OpenDatabase(DatabaseRef& ref, const std::string& connectionString);

// Disconnects and frees the handles (only those `ref` owns).
void CloseDatabase(DatabaseRef& ref);

// True while the connection of `ref` works (open and not lost).
bool IsDatabaseOpen(const DatabaseRef& ref);
// True when the connection of `ref` was lost and is not open again yet: the
// last request on it failed because the server went away and could not be
// reached again (or it ran inside a transaction).
bool ConnectionLost(const DatabaseRef& ref);
Dbms DatabaseDbms(const DatabaseRef& ref);

// The driver's message of the last failure on `ref` (never a password).
std::string LastDatabaseMessage(const DatabaseRef& ref);

// True when the last failure on `ref` was a write that would have given a
// row the values of a unique key another row holds (SQLSTATE 23505, or the
// integrity class 23000 some drivers report it under).
bool LastFailureBrokeUniqueKey(const DatabaseRef& ref);

// Rows changed by the last successful write on `ref`; -1 after a failure.
long long LastAffectedRows(const DatabaseRef& ref);

// Transactions. Between BeginTransaction and its Commit or Rollback the
// statements on `ref` are written together or not at all; outside one every
// statement commits on its own. SQLite takes its write lock at the begin
// (waiting for another connection's lock through the busy timeout), so two
// connections never meet half-way through their transactions.
// A transaction in which a statement failed is not committed: Commit rolls
// it back and returns false. Each returns false when the database refused
// it (the message is in LastDatabaseMessage); Rollback always leaves `ref`
// outside a transaction. A transaction begins on a lost connection only
// after it was opened again; the begin asks the server once (on PostgreSQL,
// whose driver would otherwise send its begin only with the first
// statement), so that a connection lost while idle is found and opened
// again before anything of the transaction is written.
// A commit that failed because the connection went away (ConnectionLost is
// true afterwards) may have been carried out by the server before its answer
// was lost: only a read on the connection opened again can tell.
bool BeginTransaction(DatabaseRef& ref);
bool CommitTransaction(DatabaseRef& ref);
// Seam for tests: runs right after the server committed a transaction on
// `ref`. When it answers true, the commit counts as one whose answer was
// lost with the connection (a test ends the session there), as when the
// network drops before the answer arrives. An empty function removes it.
using CommittedHook = std::function<bool(DatabaseRef& ref)>;
void SetCommittedHook(CommittedHook hook);
bool RollbackTransaction(DatabaseRef& ref);
bool InTransaction(const DatabaseRef& ref);
// True when a statement failed inside the open transaction.
bool TransactionFailed(const DatabaseRef& ref);

// The ID the database gave the row last inserted on `ref` (tables whose key
// ID the database assigns); nullopt when it cannot be read.
std::optional<long long> LastInsertedId(DatabaseRef& ref);

// Removes the value of every PWD= / PASSWORD= item of a connection string or
// a driver message ("PWD=secret;" -> "PWD=***;").
std::string ScrubSecrets(const std::string& text);

}  // namespace vx
