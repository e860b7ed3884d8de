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

// One statement with every square-bracket or backtick name that holds a ";"
// written as a double-quoted one ([a;b] and `a;b` -> "a;b"), the rest as it
// is. The SQLite driver counts the statements of a text by the ";" outside
// '…' and "…" and refuses more than one; it knows no brackets or backticks.
// The system's own names never hold a ";": only a statement an operator
// typed needs this.
std::string QuoteNamesHoldingSemicolons(std::string_view statement);

// Runs every statement, all or nothing: in one transaction of its own (or in
// the caller's open one, which the caller then ends). At the first failure
// the transaction is rolled back, so nothing of the script stays, and `error`
// holds the failed statement and the driver's message. `statementsRun` gets
// the number of statements of a script that ran whole (0 after a failure).
bool RunSqlScript(DatabaseRef& ref, std::string_view script, std::string* error = nullptr,
                  size_t* statementsRun = nullptr);

}  // namespace vx
