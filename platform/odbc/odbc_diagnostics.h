#pragma once
// The driver's diagnostic records of a handle as one text, for messages.
#include <sql.h>

#include <string>
#include <string_view>

#include "platform/odbc/database_ref.h"

namespace vx {

// "[SQLSTATE] message" per record, records separated by "\n". When `lost` is
// given it tells whether a record says that the connection is gone; when
// `unrun` is given, whether a record says that nothing of the request took
// effect (SaysNothingRan).
std::string DiagnosticText(SQLSMALLINT handleType, SQLHANDLE handle, bool* lost = nullptr,
                           bool* unrun = nullptr);

// Whether a diagnostic record says that the connection is gone: what the
// three drivers answer when the server ended the session, stopped or
// restarted, or the network dropped it:
//   class 08 (the driver manager's and the drivers' "connection" states:
//   08S01 communication link failure, 08003 connection not open, ...);
//   57P01-57P03, PostgreSQL's own "terminated by the administrator",
//   "crash shutdown" and "cannot connect now" (the PostgreSQL driver passes
//   them on for the first statement after the server ended the session);
//   native errors 2006 ("server has gone away"), 2013 and 2055 ("lost
//   connection"), which the MariaDB driver also reports under other states.
bool SaysConnectionLost(std::string_view sqlstate, long nativeError);

// Whether a diagnostic record of a lost connection also says that nothing of
// the request took effect, so that sending it again cannot run it twice:
//   57P01-57P03, PostgreSQL ending the session (an administrator, a server
//   that stops or restarts, one that is not accepting sessions): the server
//   said so before it ran the statement, or gave up the statement with its
//   transaction;
//   08003, the driver manager's "connection not open": nothing was sent.
// A broken link (08S01, MariaDB's "lost connection during query") says
// neither: the statement may have run.
bool SaysNothingRan(std::string_view sqlstate);

// Shows `text` to the statement observer (SetStatementObserver), if any.
void ObserveSent(std::string_view text);

// Keeps `message`, without any password, as the last message of `ref`.
void SetDatabaseMessage(DatabaseRef& ref, const std::string& message);

}  // namespace vx
