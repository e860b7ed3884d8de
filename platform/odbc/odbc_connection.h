#pragma once
// Opening and closing the ODBC connection of a DatabaseRef. Connections open
// without any prompt, learn their engine, and set up their session so that
// statements of the system's dialect mean the same on every engine.
#include <optional>
#include <string>

#include "platform/odbc/database_ref.h"
#include "platform/odbc/dialect.h"

namespace vx {

// Seconds a connection attempt and a statement may take before they fail, so
// that a server that stopped answering gives a failure instead of a hang.
inline constexpr int kLoginTimeoutSeconds = 10;
inline constexpr int kQueryTimeoutSeconds = 60;

// Closes what `ref` had open, then opens `connectionString` with
// SQLDriverConnect (SQL_DRIVER_NOPROMPT). On failure `ref` stays closed and
// ref.lastMessage holds the driver's message without any password.
bool OpenDatabase(DatabaseRef& ref, const std::string& connectionString);

// Disconnects and frees the handles (only those `ref` owns).
void CloseDatabase(DatabaseRef& ref);

bool IsDatabaseOpen(const DatabaseRef& ref);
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
// outside a transaction.
bool BeginTransaction(DatabaseRef& ref);
bool CommitTransaction(DatabaseRef& ref);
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
