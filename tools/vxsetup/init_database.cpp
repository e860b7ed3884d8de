#include "tools/vxsetup/init_database.h"

#include <stdlib.h>

#include <filesystem>

#include "db/schema.h"
#include "db/sql_script.h"
#include "platform/datafile/protected_value_file.h"
#include "platform/odbc/odbc_connection.h"
#include "platform/os/security_settings.h"
#include "platform/text/cp936.h"
#include "shared/database_connection.h"
#include "shared/text_cipher.h"
#include "tools/vxsetup/demo_button_pictures.h"

namespace fs = std::filesystem;

namespace vx::setup {
namespace {

const char kSqliteFile[] = "data/his.db";

// Characters that end or quote a value inside a connection string: a setting
// holding one would add attributes of its own or cut the string short.
const char kConnectionStringSyntax[] = ";{}";

std::string Engine(const FolderSetupOptions& o) { return o.engine.value_or("sqlite"); }

bool IsServerEngine(const FolderSetupOptions& o) {
  return Engine(o) == "postgresql" || Engine(o) == "mariadb";
}

// The folder gets its own embedded database unless the operator named
// another database or another kind.
bool MakesSqliteFile(const FolderSetupOptions& o) {
  return Engine(o) == "sqlite" && !o.database && (!o.kind || *o.kind == "4");
}

// The driver does not read a quoted path, so the path goes in as it is (and
// a folder whose path holds ";", "{" or "}" is refused). The stored string
// never makes the file: a deleted database is a connection that fails, not a
// new empty one. Only set-up makes it, without NoCreat.
std::string SqliteConnectionString(const std::string& dir, bool create) {
  std::string s = "DRIVER={SQLite3};Database=" + dir + "/" + kSqliteFile + ";Timeout=5000;";
  if (!create) s += "NoCreat=1;";
  return s;
}

bool Refuse(std::string& error, const std::string& why) {
  error = why;
  return false;
}

bool IsPort(const std::string& text) {
  if (text.empty() || text.size() > 5 || text[0] == '0') return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return std::stoi(text) <= 65535;
}

// The seven plain values of lib/Connect.dat in file order (last connection
// string, server, database, user, password, port, kind), after the options
// have passed the checks.
void PlainValues(const FolderSetupOptions& o, const std::string& dir, std::string (&plain)[7]) {
  const bool pg = Engine(o) == "postgresql";
  std::string server = o.server.value_or(""), database = o.database.value_or(""),
              port = o.port.value_or(""), kind = o.kind.value_or("");
  if (MakesSqliteFile(o)) {
    database = SqliteConnectionString(dir, false);
    kind.assign(1, '4');
  } else if (IsServerEngine(o)) {
    if (!o.kind) kind.assign(1, pg ? '7' : '0');
    if (!o.server) server = "127.0.0.1";
    if (!o.port) port = pg ? "5432" : "3306";
  }
  const std::string values[7] = {"", server, database, o.user.value_or(""), o.password.value_or(""), port, kind};
  std::copy(std::begin(values), std::end(values), plain);
}

bool EncipherValues(const std::string (&plain)[7], std::vector<DataValue>& values, std::string& error) {
  const std::string key = LoadSecuritySettings().cipherKey;
  values.clear();
  for (const std::string& p : plain) {
    std::optional<std::string> enciphered = EncryptText(p, key);
    if (!enciphered)
      return Refuse(error, "a connection setting holds a character that code page 936 cannot write");
    values.push_back({DataValue::Text, *enciphered});
  }
  return true;
}

// Connects with the settings the way the system will, through a
// lib/Connect.dat in a scratch program folder, so that the new folder is
// written only once the settings are known to work.
bool TryConnection(const std::string (&plain)[7], std::string& error) {
  std::error_code ec;
  std::string scratch = (fs::temp_directory_path(ec) / "vxsetup_XXXXXX").string();
  if (ec || !::mkdtemp(scratch.data()) || !fs::create_directory(scratch + "/lib", ec))
    return Refuse(error, "cannot make a scratch folder to try the connection in");
  int opened = 0;
  std::string message;
  {
    ScopedProgramFolder folder(scratch);
    std::vector<DataValue> values;
    if (EncipherValues(plain, values, error) &&
        WriteProtectedValues(scratch + "/lib/Connect.dat", LoadSecuritySettings().datafilePassword, values,
                             false) == DataFileStatus::Ok) {
      DatabaseRef db;
      opened = ConnectDatabase(db);
      message = LastDatabaseMessage(db);
      CloseDatabase(db);
    }
  }
  fs::remove_all(scratch, ec);
  if (opened == 1) return true;
  return Refuse(error, "the database does not open with these settings" + (message.empty() ? "" : ": " + message));
}

// Makes the schema (and the demo data) in the database of `connection`.
bool LoadDatabase(const std::string& connection, bool demo, std::string& error) {
  DatabaseRef db;
  if (!OpenDatabase(db, connection)) {
    error = "the database does not open: " + LastDatabaseMessage(db);
    return false;
  }
  if (!ApplySchema(db, &error)) {
    error = "the schema does not load: " + error;
    return false;
  }
  if (demo && !RunSqlScript(db, DemoSql(), &error)) {
    error = "the demo data does not load: " + error;
    return false;
  }
  if (demo && !FillDemoButtonPictures(db, error)) {
    error = "the demo button pictures do not load: " + error;
    return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> DatabaseSetupFiles(const FolderSetupOptions& options) {
  std::vector<std::string> files = {"lib/Connect.dat"};
  if (MakesSqliteFile(options)) files.push_back(kSqliteFile);
  return files;
}

bool CheckDatabaseSetup(const FolderSetupOptions& o, const std::string& dir, std::string& error) {
  const std::string engine = Engine(o);
  if (engine != "sqlite" && !IsServerEngine(o))
    return Refuse(error, "unknown database engine \"" + engine + "\" (sqlite, postgresql or mariadb)");
  if (o.kind && (o.kind->size() != 1 || (*o.kind)[0] < '0' || (*o.kind)[0] > '7'))
    return Refuse(error, "unknown database kind \"" + *o.kind + "\" (0 to 7)");
  if (o.port && !IsPort(*o.port)) return Refuse(error, "the port must be a number from 1 to 65535");
  // Kind 4 keeps a whole connection string as its database setting.
  const bool wholeString = o.kind && *o.kind == "4";
  const std::pair<const char*, const std::optional<std::string>*> settings[] = {
      {"server", &o.server}, {"database", wholeString ? nullptr : &o.database},
      {"user", &o.user},     {"password", &o.password}};
  for (const auto& [name, value] : settings) {
    if (value && *value && (*value)->find_first_of(kConnectionStringSyntax) != std::string::npos)
      return Refuse(error, std::string("--") + name + " may not hold \";\", \"{\" or \"}\"");
  }
  if (MakesSqliteFile(o)) {
    if (dir.find_first_of(kConnectionStringSyntax) != std::string::npos)
      return Refuse(error, "the folder's path may not hold \";\", \"{\" or \"}\": it goes into the "
                           "connection string of the embedded database");
    if (!Utf8ToCp936(dir))
      return Refuse(error, "the folder's path holds a character that code page 936 cannot write");
  }
  std::string plain[7];
  PlainValues(o, dir, plain);
  std::vector<DataValue> values;
  if (!EncipherValues(plain, values, error)) return false;
  return !IsServerEngine(o) || TryConnection(plain, error);
}

bool SetUpDatabase(const FolderSetupOptions& o, const std::string& dir, std::string& error) {
  std::string plain[7];
  PlainValues(o, dir, plain);
  if (MakesSqliteFile(o)) {
    std::error_code ec;
    if (o.force) fs::remove(dir + "/" + kSqliteFile, ec);
    if (!LoadDatabase(SqliteConnectionString(dir, true), o.demo, error)) return false;
  }
  std::vector<DataValue> values;
  if (!EncipherValues(plain, values, error)) return false;
  if (WriteProtectedValues(dir + "/lib/Connect.dat", LoadSecuritySettings().datafilePassword, values, false) !=
      DataFileStatus::Ok) {
    error = "cannot write " + dir + "/lib/Connect.dat";
    return false;
  }
  return true;
}

}  // namespace vx::setup
