#pragma once
// Scripts of statements in the system's own dialect (square-bracket names,
// quoted values), such as the demo data, run statement by statement through
// the connection's dialect adaptation.
#include <string>
#include <string_view>
#include <vector>

#include "platform/odbc/database_ref.h"

namespace vx {

// The text of db/demo.sql as compiled in.
std::string_view DemoSql();

// The statements of a script: split at ";" outside quoted texts and names
// ('…', "…", `…`, […]), with "--" and "/* */" comments (outside them)
// removed and empty statements dropped. The statements keep no trailing ";".
std::vector<std::string> SplitSqlScript(std::string_view script);

// Runs every statement; stops at the first failure with its statement and the
// driver's message in `error`. Returns the number of statements run.
bool RunSqlScript(DatabaseRef& ref, std::string_view script, std::string* error = nullptr,
                  size_t* statementsRun = nullptr);

}  // namespace vx
