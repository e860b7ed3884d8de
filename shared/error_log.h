#pragma once
// The local error log lib/errorlog.dat: a record table without password, one
// record per failed database write (login name, local date and time, message).
// The installation provides the empty table; the system only appends to it.
#include <string>
#include <vector>

#include "platform/datafile/record_table.h"

namespace vx {

// The three fields, in their order.
std::vector<RecordField> ErrorLogFields();

// lib/errorlog.dat in the program folder.
std::string ErrorLogPath();

// Appends one record. When the table cannot be opened nothing is recorded and
// nothing is shown. Reads the login from lib/userinfo.dat, which ends the
// program when that file cannot be read.
void AppendErrorLog(const std::string& message);

}  // namespace vx
