#pragma once
// What this copy of the platform code keeps beside the DatabaseRefs it
// opened: the text that opened each connection (to open it again, exactly
// as the first time, after the server went away) and the statements
// prepared on it. Each module library has its own copy of this code and so
// its own records; a connection another module opened has none here: its
// queries run without being kept, and it is opened again only by its owner.
// Records are keyed by the connection handle and go with the connection
// (closed, or replaced when it is opened again). Main thread only.
#include <string>
#include <vector>

#include "platform/odbc/database_ref.h"

namespace vx {

// The statements a connection keeps prepared, the one used longest ago
// giving way to a new text.
inline constexpr size_t kKeptStatements = 8;

struct KeptStatement {
  void* handle = nullptr;    // SQLHSTMT; none for a text run once, not prepared yet
  std::string text;          // the text as sent to the engine
  bool serverNamed = false;  // kept on the server by name (no handle)
};

struct ConnectionRecord {
  std::string connectionString;
  std::vector<KeptStatement> statements;  // the most recently used first
};

// The record of the connection `ref` holds, or nullptr when this copy of
// the code did not open it.
ConnectionRecord* FindConnectionRecord(const DatabaseRef& ref);

// Starts the record of the connection `ref` has just opened.
void AddConnectionRecord(const DatabaseRef& ref, const std::string& connectionString);

// Frees the statements kept on the connection of `ref` and forgets its
// record, before the connection is closed or given up. Statements kept on
// the server by name end with the connection; nothing is sent.
void DropConnectionRecord(const DatabaseRef& ref);

}  // namespace vx
