#pragma once
// The statements a connection keeps prepared, in the record this copy of the
// code keeps for it (connection_records.h). Internal to platform/odbc.
#include <string>

#include "platform/odbc/connection_records.h"

namespace vx {

// The name a statement kept on the server is known by there, made from its
// text (the same text always gets the same name).
std::string ServerStatementName(const std::string& text);

// The place of `text` among the statements `record` keeps (kept on the
// server by name or not), or record.statements.size().
size_t FindKeptStatement(const ConnectionRecord& record, const std::string& text, bool serverNamed);

// Makes the place the most recently used one (place 0).
void UseKeptStatement(ConnectionRecord& record, size_t place);

// A new place 0 for `text`, not prepared yet; the one used longest ago
// gives way when the record is full.
void KeepStatement(DatabaseRef& ref, ConnectionRecord& record, const std::string& text, bool serverNamed);

// Frees the statement at `place`; one kept on the server by name is
// deallocated there while the connection is open and no transaction is.
void FreeKeptStatement(DatabaseRef& ref, ConnectionRecord& record, size_t place);

}  // namespace vx
