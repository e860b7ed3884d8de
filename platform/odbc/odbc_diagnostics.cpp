/*
 * Turns a handle's ODBC diagnostic records into one message text, flagging along the way whether
 * any record reports a lost connection or a request that never ran. SetDatabaseMessage stores a
 * scrubbed, truncated message and marks an open transaction as failed.
 */
#include "platform/odbc/odbc_diagnostics.h"

#include <sqlext.h>

#include <algorithm>
#include <cstring>

#include "platform/odbc/odbc_connection.h"

namespace vx {

bool SaysConnectionLost(std::string_view sqlstate, long nativeError) {
  return sqlstate.starts_with("08") || sqlstate == "57P01" || sqlstate == "57P02" || sqlstate == "57P03" ||
         nativeError == 2006 || nativeError == 2013 || nativeError == 2055;
}

bool SaysNothingRan(std::string_view sqlstate) {
  return sqlstate == "57P01" || sqlstate == "57P02" || sqlstate == "57P03" || sqlstate == "08003";
}

std::string DiagnosticText(SQLSMALLINT handleType, SQLHANDLE handle, bool* lost, bool* unrun) {
  if (lost) *lost = false;
  if (unrun) *unrun = false;
  std::string out;
  // Reads at most 20 records and stops at the first one SQLGetDiagRec cannot return, which follows
  // the last record.
  for (SQLSMALLINT i = 1; i <= 20; ++i) {
    SQLCHAR state[8] = {};
    SQLINTEGER native = 0;
    SQLCHAR text[2048] = {};
    SQLSMALLINT len = 0;
    SQLRETURN rc = SQLGetDiagRec(handleType, handle, i, state, &native, text, sizeof text, &len);
    if (!SQL_SUCCEEDED(rc)) break;
    // `state` holds the five-character SQLSTATE, zero-terminated within its eight bytes.
    if (lost && SaysConnectionLost(reinterpret_cast<char*>(state), native)) *lost = true;
    if (unrun && SaysNothingRan(reinterpret_cast<char*>(state))) *unrun = true;
    if (!out.empty()) out += '\n';
    out += "[";
    out += reinterpret_cast<char*>(state);
    out += "] ";
    out += reinterpret_cast<char*>(text);
  }
  return out;
}

void SetDatabaseMessage(DatabaseRef& ref, const std::string& message) {
  std::string m = ScrubSecrets(message);
  // One byte is kept for the terminator: a buffer of N bytes receives at most N-1 characters.
  size_t n = std::min(m.size(), kDatabaseRefMessageSize - 1);
  std::memcpy(ref.lastMessage, m.data(), n);
  ref.lastMessage[n] = '\0';
  // Whatever failed inside a transaction fails the whole transaction.
  if (ref.transaction == 1) ref.transaction = 2;
}

}  // namespace vx
