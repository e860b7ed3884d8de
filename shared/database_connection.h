#pragma once
// Opening a window's database connection from the settings in lib/Connect.dat:
// the database kind picks a builder, the builder makes the kind's connection
// string(s) and opens the first that works without any dialog, and the
// string that opened is written back as value 1 of lib/Connect.dat.
#include <functional>
#include <optional>
#include <string>

#include "platform/odbc/database_ref.h"

namespace vx {

enum class DatabaseKind {
  MySql = 0,
  SqlServer = 1,
  Oracle = 2,
  Db2 = 3,
  StoredConnectionString = 4,
  Access = 5,
  Dbase = 6,
  PostgreSql = 7,
};

// The kind a kind text names: its number (an empty or non-numeric text is 0)
// matched against 0..7 within 1e-07, in that order; no match is MySql.
DatabaseKind DatabaseKindFromText(const std::string& kindText);

// Opens `ref` with the stored settings; a given optional value is used in
// place of the stored one (as plain text). 1 when open, 0 when not (no message
// of its own). When lib/Connect.dat cannot be opened or read, the program ends
// with its coded message.
int ConnectDatabase(DatabaseRef& ref, const std::optional<std::string>& server = std::nullopt,
                    const std::optional<std::string>& database = std::nullopt,
                    const std::optional<std::string>& user = std::nullopt,
                    const std::optional<std::string>& password = std::nullopt,
                    const std::optional<std::string>& port = std::nullopt,
                    const std::optional<std::string>& kind = std::nullopt);

// A connection the program (or a window of a library inside it) cannot work
// without did not open: "连接数据库服务器失败，请与管理员联系！main" as an
// error, then the program ends with code 1.
[[noreturn]] void EndForFailedConnection();

// The connection a module of the suite works on: the caller's open connection
// when `connectionRef` names one, otherwise `own`, opened with the stored
// settings; nullptr when that fails too (said on standard error, prefixed
// with `module`).
DatabaseRef* CallerOrOwnDatabase(const char* connectionRef, DatabaseRef& own, const char* module);

// The builders: 1 when a connection string of the kind opened (and was written
// back), 0 otherwise. Settings go into the strings exactly as given.
int OpenMySqlConnection(DatabaseRef& ref, const std::string& server, const std::string& database,
                        const std::string& user, const std::string& password,
                        const std::string& port);
int OpenSqlServerConnection(DatabaseRef& ref, const std::string& server,
                            const std::string& database, const std::string& user,
                            const std::string& password, const std::string& port);
int OpenOracleConnection(DatabaseRef& ref, const std::string& server, const std::string& database,
                         const std::string& user, const std::string& password,
                         const std::string& port);
int OpenDb2Connection(DatabaseRef& ref, const std::string& server, const std::string& database,
                      const std::string& user, const std::string& password,
                      const std::string& port);
int OpenPostgreSqlConnection(DatabaseRef& ref, const std::string& server,
                             const std::string& database, const std::string& user,
                             const std::string& password, const std::string& port);
int OpenStoredConnection(DatabaseRef& ref, const std::string& connectionString);
// `databaseFile` is the database setting: a file that exists as named, or else
// a file of that name in `dataFolder`; when neither exists nothing is tried.
int OpenAccessConnection(DatabaseRef& ref, const std::string& dataFolder,
                         const std::string& databaseFile, const std::string& password);
int OpenDbaseConnection(DatabaseRef& ref, const std::string& dataFolder,
                        const std::string& databaseFile, const std::string& password);

// The path up to and including its last "/" or "\"; "" when it has neither.
std::string DirectoryOfPath(const std::string& path);

// The folder of file-based databases: the program folder + "/data/".
std::string DataFolder();

// How a connection string is opened. Tests replace it to see the strings
// tried, in order; an empty function restores the ODBC opener.
using ConnectionOpener = std::function<bool(DatabaseRef& ref, const std::string& connectionString)>;
void SetConnectionOpener(ConnectionOpener opener);

}  // namespace vx
