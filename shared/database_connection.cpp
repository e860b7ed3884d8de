/*
 * Opens a DatabaseRef from the stored connection settings. ConnectDatabase reads the stored values
 * and decrypts those the caller did not give, then maps the kind to one builder. Each builder
 * hands its connection string or strings to TryInOrder. TryInOrder opens them through the
 * installed ConnectionOpener, or through OpenDatabase when none is set, and writes the first
 * string that opens back with WriteConnectionFile. The file-based kinds look for their file as
 * named first, then in the data folder.
 */
#include "shared/database_connection.h"

#include <cstdio>
#include <filesystem>
#include <initializer_list>

#include "platform/os/end_program.h"
#include "platform/os/program_folder.h"
#include "platform/odbc/odbc_connection.h"
#include "shared/local_files.h"
#include "shared/messages.h"
#include "shared/number_text.h"
#include "shared/settings.h"
#include "shared/text_cipher.h"

namespace vx {
namespace {

// The function-local static exists before first use; while it holds an empty function, OpenWith
// falls back to OpenDatabase.
ConnectionOpener& Opener() {
  static ConnectionOpener opener;
  return opener;
}

bool OpenWith(DatabaseRef& ref, const std::string& connectionString) {
  if (Opener()) return Opener()(ref, connectionString);
  return OpenDatabase(ref, connectionString);
}

// Tries the strings in order; the first that opens is written back.
int TryInOrder(DatabaseRef& ref, std::initializer_list<std::string> connectionStrings) {
  for (const std::string& s : connectionStrings) {
    // Stops at the first success, so later strings such as the Unicode PostgreSQL driver are tried
    // only when earlier ones fail; an empty list returns 0 and writes nothing.
    if (OpenWith(ref, s)) {
      WriteConnectionFile(s);
      return 1;
    }
  }
  return 0;
}

bool FileExists(const std::string& path) {
  // The error_code overloads keep a missing or unreadable path from throwing; on error exists
  // gives false. An empty path is turned away before any filesystem call.
  std::error_code ec;
  return !path.empty() && std::filesystem::exists(path, ec) &&
         !std::filesystem::is_directory(path, ec);
}

// The file of a file-based kind, or "" when it exists neither as named nor in
// the data folder.
std::string ChooseDatabaseFile(const std::string& dataFolder, const std::string& databaseFile) {
  // The name as given wins over the data folder; DataFolder ends in "/", so plain concatenation
  // forms the path.
  if (FileExists(databaseFile)) return databaseFile;
  std::string inData = dataFolder + databaseFile;
  return FileExists(inData) ? inData : std::string();
}

std::string Setting(const std::optional<std::string>& given, std::string& stored,
                    const std::string& key) {
  // A caller's value is used as plain text; only stored values go through DecryptText with the
  // cipher key.
  return given ? *given : DecryptText(stored, key);
}

}  // namespace

DatabaseKind DatabaseKindFromText(const std::string& kindText) {
  // Example: "5" gives 5.0, which matches k = 5 and yields Access; "9" or "2.5" matches nothing
  // and falls back to MySql.
  double value = TextToNumber(kindText);
  for (int k = 0; k <= 7; ++k)
    if (CompareNumbers(value, k) == 0) return static_cast<DatabaseKind>(k);
  return DatabaseKind::MySql;
}

void EndForFailedConnection() {
  ShowMessage("连接数据库服务器失败，请与管理员联系！main", 2);
  EndProgram(kExitError);
}

DatabaseRef* CallerOrOwnDatabase(const char* connectionRef, DatabaseRef& own, const char* module) {
  // A null reference is passed as an empty name; when the name resolves to nothing, the module's
  // own connection is opened with all stored settings.
  if (DatabaseRef* caller = ResolveConnectionRef(connectionRef ? connectionRef : "")) return caller;
  if (ConnectDatabase(own) == 1) return &own;
  std::fprintf(stderr, "%s: the database cannot be opened\n", module);
  return nullptr;
}

int ConnectDatabase(DatabaseRef& ref, const std::optional<std::string>& server,
                    const std::optional<std::string>& database,
                    const std::optional<std::string>& user,
                    const std::optional<std::string>& password,
                    const std::optional<std::string>& port,
                    const std::optional<std::string>& kind) {
  // Slots 1 to 6 hold server, database, user, password, port and kind, as read below; slot 0 is
  // not read here.
  std::string stored[7];
  DataFileStatus status = ReadConnectionValuesRaw(stored);
  // A file that cannot be opened ends the program with code "CONNO"; any other failed read ends it
  // with "CONND-CONNECT".
  if (status == DataFileStatus::OpenFailed) FailLocalFile("CONNO");
  if (status != DataFileStatus::Ok) FailLocalFile("CONND-CONNECT");

  const std::string key = LoadSecuritySettings().cipherKey;
  // Kind, database and password are read first because the stored-string and file-based kinds
  // return before server, user and port are needed.
  DatabaseKind chosen = DatabaseKindFromText(Setting(kind, stored[6], key));
  std::string databaseSetting = Setting(database, stored[2], key);
  std::string passwordSetting = Setting(password, stored[4], key);
  if (chosen == DatabaseKind::StoredConnectionString)
    return OpenStoredConnection(ref, databaseSetting);
  if (chosen == DatabaseKind::Access)
    return OpenAccessConnection(ref, DataFolder(), databaseSetting, passwordSetting);
  if (chosen == DatabaseKind::Dbase)
    return OpenDbaseConnection(ref, DataFolder(), databaseSetting, passwordSetting);

  std::string serverSetting = Setting(server, stored[1], key);
  std::string userSetting = Setting(user, stored[3], key);
  std::string portSetting = Setting(port, stored[5], key);
  switch (chosen) {
    case DatabaseKind::SqlServer:
      return OpenSqlServerConnection(ref, serverSetting, databaseSetting, userSetting,
                                     passwordSetting, portSetting);
    case DatabaseKind::Oracle:
      return OpenOracleConnection(ref, serverSetting, databaseSetting, userSetting,
                                  passwordSetting, portSetting);
    case DatabaseKind::Db2:
      return OpenDb2Connection(ref, serverSetting, databaseSetting, userSetting, passwordSetting,
                               portSetting);
    case DatabaseKind::PostgreSql:
      return OpenPostgreSqlConnection(ref, serverSetting, databaseSetting, userSetting,
                                      passwordSetting, portSetting);
    // Reached for MySql, since every other kind returned earlier.
    default:
      return OpenMySqlConnection(ref, serverSetting, databaseSetting, userSetting,
                                 passwordSetting, portSetting);
  }
}

int OpenMySqlConnection(DatabaseRef& ref, const std::string& server, const std::string& database,
                        const std::string& user, const std::string& password,
                        const std::string& port) {
  return TryInOrder(ref, {"DRIVER={MySQL ODBC 3.51 Driver};SERVER=" + server + ";DATABASE=" +
                              database + ";UID=" + user + ";PWD=" + password + ";PORT=" + port +
                              ";"});
}

int OpenSqlServerConnection(DatabaseRef& ref, const std::string& server,
                            const std::string& database, const std::string& user,
                            const std::string& password, const std::string& port) {
  return TryInOrder(ref, {"DRIVER={SQL Server};SERVER=" + server + ";DATABASE=" + database +
                              ";UID=" + user + ";PWD=" + password + ";PORT=" + port + ";"});
}

int OpenOracleConnection(DatabaseRef& ref, const std::string& server, const std::string& database,
                         const std::string& user, const std::string& password,
                         const std::string& port) {
  return TryInOrder(ref, {"DRIVER={Microsoft ODBC for Oracle};SERVER=" + server + ";DATABASE=" +
                              database + ";UID=" + user + ";PWD=" + password + ";PORT=" + port +
                              ";"});
}

int OpenDb2Connection(DatabaseRef& ref, const std::string& server, const std::string& database,
                      const std::string& user, const std::string& password,
                      const std::string& port) {
  return TryInOrder(ref, {"DRIVER={IBM DB2 ODBC DRIVER};HOSTNAME=" + server + ";DATABASE=" +
                              database + ";PROTOCOL=TCPIP;UID=" + user + ";PWD=" + password +
                              ";PORT=" + port + ";"});
}

int OpenPostgreSqlConnection(DatabaseRef& ref, const std::string& server,
                             const std::string& database, const std::string& user,
                             const std::string& password, const std::string& port) {
  // Both PostgreSQL strings share everything after the driver name; ANSI is tried before Unicode.
  const std::string rest = ";DATABASE=" + database + ";SERVER=" + server + ";PORT=" + port +
                           ";UID=" + user + ";PWD=" + password + ";";
  return TryInOrder(ref, {"DRIVER={PostgreSQL ANSI}" + rest, "DRIVER={PostgreSQL Unicode}" + rest});
}

int OpenStoredConnection(DatabaseRef& ref, const std::string& connectionString) {
  return TryInOrder(ref, {connectionString});
}

int OpenAccessConnection(DatabaseRef& ref, const std::string& dataFolder,
                         const std::string& databaseFile, const std::string& password) {
  std::string file = ChooseDatabaseFile(dataFolder, databaseFile);
  // When no file is found, no string is tried and nothing is written back.
  if (file.empty()) return 0;
  return TryInOrder(ref, {"ODBC;DBQ=" + file + ";Driver={Microsoft Access Driver (*.mdb)};Pwd=" +
                          password + ";"});
}

int OpenDbaseConnection(DatabaseRef& ref, const std::string& dataFolder,
                        const std::string& databaseFile, const std::string& password) {
  std::string file = ChooseDatabaseFile(dataFolder, databaseFile);
  if (file.empty()) return 0;
  // The two dBASE strings take the folder holding the file, with its trailing separator, while the
  // FoxPro string takes the file itself. Example: "/opt/app/data/sales.dbf" gives
  // "/opt/app/data/".
  std::string folder = DirectoryOfPath(file);
  return TryInOrder(
      ref, {"ODBC;DBQ=" + folder + ";Driver={Microsoft dBASE Driver (*.dbf)};Pwd=" + password + ";",
            "ODBC;DefaultDir=" + folder + ";DRIVER=Driver do Microsoft dBase (*.dbf);Pwd=" +
                password + ";",
            "Driver={Microsoft Visual FoxPro Driver};SourceType=DBF;SourceDB=" + file +
                ";Exclusive=No;Collate=Machine;NULL=NO;Pwd=" + password + ";"});
}

std::string DirectoryOfPath(const std::string& path) {
  size_t last = path.find_last_of("/\\");
  // Example: "C:\db\a.mdb" gives "C:\db\", and "a.mdb" gives "".
  return last == std::string::npos ? std::string() : path.substr(0, last + 1);
}

std::string DataFolder() { return ProgramFolder() + "/data/"; }

// An empty function makes Opener() test false again, so OpenWith goes back to OpenDatabase.
void SetConnectionOpener(ConnectionOpener opener) { Opener() = std::move(opener); }

}  // namespace vx
