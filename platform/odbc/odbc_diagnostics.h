#pragma once
// The driver's diagnostic records of a handle as one text, for messages.
#include <sql.h>

#include <string>
#include <string_view>

#include "platform/odbc/database_ref.h"

namespace vx {

// "[SQLSTATE] message" per record, records separated by "\n".
std::string DiagnosticText(SQLSMALLINT handleType, SQLHANDLE handle);

// Shows `text` to the statement observer (SetStatementObserver), if any.
void ObserveSent(std::string_view text);

// Keeps `message`, without any password, as the last message of `ref`.
void SetDatabaseMessage(DatabaseRef& ref, const std::string& message);

}  // namespace vx
