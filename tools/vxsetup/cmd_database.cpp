// vxsetup schema / sql: work on the database a program folder's
// lib/Connect.dat names, connected the way the system connects.
#include <filesystem>
#include <iostream>

#include "db/schema.h"
#include "db/sql_script.h"
#include "platform/odbc/odbc_connection.h"
#include "platform/odbc/odbc_result.h"
#include "shared/database_connection.h"
#include "tools/vxsetup/commands.h"
#include "tools/vxsetup/demo_button_pictures.h"
#include "tools/vxsetup/program_folder_setup.h"

namespace fs = std::filesystem;

namespace vx::setup {
namespace {

// Connects with the folder's settings (the program ends with the file's
// coded message when lib/Connect.dat cannot be read).
bool Connect(const std::string& dir, DatabaseRef& db, const char* command) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    std::cerr << "vxsetup " << command << ": " << dir << " is not a folder\n";
    return false;
  }
  if (!ConnectDatabase(db)) {
    std::string message = LastDatabaseMessage(db);
    std::cerr << "vxsetup " << command << ": the database does not open"
              << (message.empty() ? "" : ": " + message) << "\n";
    return false;
  }
  return true;
}

// How many statements `sql` holds: the pieces between ";" outside quotes,
// brackets and comments that hold more than blanks and comments. The engines
// differ on a text of several (one runs the first only, another refuses it
// whole), so sql takes exactly one.
int CountStatements(const std::string& sql) {
  int count = 0;
  bool content = false;
  size_t i = 0;
  auto skipTo = [&](size_t from, const std::string& end) {
    size_t at = sql.find(end, from);
    return at == std::string::npos ? sql.size() : at + end.size();
  };
  while (i < sql.size()) {
    const char c = sql[i];
    if (c == ';') {
      count += content ? 1 : 0;
      content = false;
      ++i;
    } else if (c == '-' && sql.compare(i, 2, "--") == 0) {
      i = skipTo(i + 2, "\n");
    } else if (c == '/' && sql.compare(i, 2, "/*") == 0) {
      i = skipTo(i + 2, "*/");
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++i;
    } else {
      content = true;
      // A quoted literal or name runs to its closing mark ('' inside a
      // literal is a quote, and the scan simply goes on to the next one).
      const size_t close = c == '\'' ? skipTo(i + 1, "'")
                           : c == '"' ? skipTo(i + 1, "\"")
                           : c == '`' ? skipTo(i + 1, "`")
                           : c == '[' ? skipTo(i + 1, "]")
                                      : i + 1;
      i = close;
    }
  }
  return count + (content ? 1 : 0);
}

}  // namespace

int RunSchema(const CommandArgs& args) {
  if (args.positional.size() != 1) return 2;
  const std::string dir = fs::absolute(args.positional[0]).lexically_normal().string();
  ScopedProgramFolder folder(dir);
  DatabaseRef db;
  if (!Connect(dir, db, "schema")) return 1;
  std::string error;
  if (!ApplySchema(db, &error)) {
    std::cerr << "vxsetup schema: " << error << "\n";
    return 1;
  }
  std::cout << "schema ready: " << Schema().size() << " tables\n";
  if (args.has("demo")) {
    size_t count = 0;
    if (!RunSqlScript(db, DemoSql(), &error, &count)) {
      std::cerr << "vxsetup schema: the demo data does not load: " << error << "\n";
      return 1;
    }
    if (!FillDemoButtonPictures(db, error)) {
      std::cerr << "vxsetup schema: the demo button pictures do not load: " << error << "\n";
      return 1;
    }
    std::cout << "demo data loaded: " << count << " statements\n";
  }
  return 0;
}

int RunSql(const CommandArgs& args) {
  if (args.positional.size() != 2) return 2;
  const int statements = CountStatements(args.positional[1]);
  if (statements != 1) {
    std::cerr << "vxsetup sql: "
              << (statements == 0 ? "the statement is empty"
                                  : "the text holds " + std::to_string(statements) +
                                        " statements; give one at a time")
              << "\n";
    return 1;
  }
  const std::string dir = fs::absolute(args.positional[0]).lexically_normal().string();
  ScopedProgramFolder folder(dir);
  DatabaseRef db;
  if (!Connect(dir, db, "sql")) return 1;
  QueryResult result = RunQuery(db, args.positional[1]);
  if (!result.ok()) {
    std::cerr << result.message() << "\n";
    return 1;
  }
  if (result.columns().empty()) {
    std::cout << result.affectedRows() << "\n";
    return 0;
  }
  for (size_t r = 0; r < result.rowCount(); ++r) {
    const auto& row = result.row(r);
    for (size_t c = 0; c < row.size(); ++c) {
      if (c) std::cout << "|";
      std::cout << row[c].value_or("");
    }
    std::cout << "\n";
  }
  return 0;
}

}  // namespace vx::setup
