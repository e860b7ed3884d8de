// vxsetup schema / sql: work on the database a program folder's
// lib/Connect.dat names, connected the way the system connects.
#include <filesystem>
#include <iostream>

#include "db/schema.h"
#include "db/sql_script.h"
#include "platform/odbc/odbc_connection.h"
#include "platform/odbc/odbc_result.h"
#include "platform/os/program_folder.h"
#include "platform/os/security_settings.h"
#include "shared/database_connection.h"
#include "shared/local_files.h"
#include "shared/settings.h"
#include "tools/vxsetup/commands.h"
#include "tools/vxsetup/folder_lock.h"
#include "tools/vxsetup/init_database.h"
#include "tools/vxsetup/program_folder_setup.h"

namespace fs = std::filesystem;

namespace vx::setup {
namespace {

// Whether the program folder's data-file secret seals; false with the
// reason written.
bool SecretSeals(const char* command) {
  const WipedText secret(std::move(LoadSecuritySettings().datafilePassword));
  const std::optional<std::string> fault = SecretSettingFault(secret.text, ProgramPath("sysset.ini"));
  if (fault) std::cerr << "vxsetup " << command << ": " << *fault << "\n";
  return !fault;
}

// Whether the program folder's lib/Connect.dat opens; false with the reason
// written.
bool ConnectionFileOpens(const char* command) {
  std::string raw[7];
  const DataFileStatus status = ReadConnectionValuesRaw(raw);
  if (status == DataFileStatus::Ok) return true;
  std::cerr << "vxsetup " << command << ": " << ProgramPath("lib/Connect.dat")
            << (status == DataFileStatus::OpenFailed
                    ? " is missing or cannot be opened: the folder names no database (vxsetup init makes it)"
                    : " cannot be read with the folder's data-file secret (damaged, or sealed under another)")
            << "\n";
  return false;
}

}  // namespace

bool TakeDatabaseFolder(const char* command, FolderLock& lock, const std::string& dir) {
  return TakeFolderForCommand(command, lock, dir) && SecretSeals(command) && ConnectionFileOpens(command);
}

bool Connect(DatabaseRef& db, const char* command) {
  if (!ConnectDatabase(db)) {
    std::string message = LastDatabaseMessage(db);
    std::cerr << "vxsetup " << command << ": the database does not open"
              << (message.empty() ? "" : ": " + message) << "\n";
    return false;
  }
  return true;
}

int RunSchema(const CommandArgs& args) {
  if (args.positional.size() != 1) return 2;
  const std::string dir = fs::absolute(args.positional[0]).lexically_normal().string();
  ScopedProgramFolder folder(dir);
  FolderLock lock;
  if (!TakeDatabaseFolder("schema", lock, dir)) return 1;
  DatabaseRef db;
  if (!Connect(db, "schema")) return 1;
  std::string error;
  if (!ApplySchema(db, &error)) {
    std::cerr << "vxsetup schema: " << error << "\n";
    return 1;
  }
  std::cout << "schema ready: " << Schema().size() << " tables\n";
  if (args.has("demo")) {
    size_t count = 0;
    if (!LoadDemoData(db, error, &count)) {
      std::cerr << "vxsetup schema: " << error << "\n";
      return 1;
    }
    std::cout << "demo data loaded: " << count << " statements\n";
  }
  return 0;
}

int RunSql(const CommandArgs& args) {
  if (args.positional.size() != 2) return 2;
  // The engines differ on a text of several statements (one runs the first
  // only, another refuses it whole), so sql takes exactly one.
  const std::vector<std::string> split = SplitSqlScript(args.positional[1]);
  const size_t statements = split.size();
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
  FolderLock lock;
  if (!TakeDatabaseFolder("sql", lock, dir)) return 1;
  DatabaseRef db;
  if (!Connect(db, "sql")) return 1;
  // The statement as the splitter read it (without comments or a closing
  // ";"), so that every engine's driver gets the same one statement. What
  // the operator typed is never sent twice: after a lost connection only
  // when nothing of it ran.
  QueryResult result = RunQuery(
      db, DatabaseDbms(db) == Dbms::SQLite ? QuoteNamesHoldingSemicolons(split[0]) : split[0],
      kAllRows, Resend::IfNothingRan);
  // No answer (also when the server could not be reached) is a failure.
  if (result.unreachable() || !result.ok()) {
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
