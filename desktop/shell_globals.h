#pragma once
// The desktop program's program-wide values, alive for the whole run.
#include <cstdint>
#include <string>

#include "platform/odbc/database_ref.h"

namespace vx {

struct ShellGlobals {
  // The address of mainDatabase once the main connection is open (0 before);
  // its decimal text is the connection reference every module call receives.
  intptr_t databaseRefAddress = 0;
  // The main window's database component (`外部数据库`); every statement of
  // the desktop runs on it.
  DatabaseRef* mainDatabase = nullptr;
};

ShellGlobals& Shell();

// The decimal text of databaseRefAddress.
std::string ShellConnectionRef();

}  // namespace vx
