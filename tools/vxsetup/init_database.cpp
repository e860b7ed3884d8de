#include "tools/vxsetup/init_database.h"

#include <filesystem>

#include "db/schema.h"
#include "db/sql_script.h"
#include "platform/datafile/protected_value_file.h"
#include "platform/odbc/odbc_connection.h"
#include "platform/os/security_settings.h"
#include "shared/text_cipher.h"
#include "tools/vxsetup/demo_button_pictures.h"

namespace fs = std::filesystem;

namespace vx::setup {
namespace {

const char kSqliteFile[] = "data/his.db";

std::string Engine(const FolderSetupOptions& o) { return o.engine.value_or("sqlite"); }

// The folder gets its own embedded database unless the operator named
// another database or another kind.
bool MakesSqliteFile(const FolderSetupOptions& o) {
  return Engine(o) == "sqlite" && !o.database && (!o.kind || *o.kind == "4");
}

std::string SqliteConnectionString(const std::string& dir) {
  return "DRIVER={SQLite3};Database=" + dir + "/" + kSqliteFile + ";Timeout=5000;";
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

bool SetUpDatabase(const FolderSetupOptions& o, const std::string& dir, std::string& error) {
  const std::string engine = Engine(o);
  if (engine != "sqlite" && engine != "postgresql" && engine != "mariadb") {
    error = "unknown database engine \"" + engine + "\" (sqlite, postgresql or mariadb)";
    return false;
  }
  // Plain values in file order: last connection string, server, database,
  // user, password, port, kind.
  std::string plain[7] = {"",
                          o.server.value_or(""),
                          o.database.value_or(""),
                          o.user.value_or(""),
                          o.password.value_or(""),
                          o.port.value_or(""),
                          o.kind.value_or("")};
  if (MakesSqliteFile(o)) {
    plain[2] = SqliteConnectionString(dir);
    plain[6] = "4";
    std::error_code ec;
    if (o.force) fs::remove(dir + "/" + kSqliteFile, ec);
    if (!LoadDatabase(plain[2], o.demo, error)) return false;
  } else if (engine == "postgresql" || engine == "mariadb") {
    const bool pg = engine == "postgresql";
    if (!o.kind) plain[6] = pg ? "7" : "0";
    if (!o.server) plain[1] = "127.0.0.1";
    if (!o.port) plain[5] = pg ? "5432" : "3306";
  }

  const SecuritySettings security = LoadSecuritySettings();
  std::vector<DataValue> values;
  for (const std::string& p : plain) {
    std::optional<std::string> enciphered = EncryptText(p, security.cipherKey);
    if (!enciphered) {
      error = "a connection setting holds a character that code page 936 cannot write";
      return false;
    }
    values.push_back({DataValue::Text, *enciphered});
  }
  if (WriteProtectedValues(dir + "/lib/Connect.dat", security.datafilePassword, values, false) !=
      DataFileStatus::Ok) {
    error = "cannot write " + dir + "/lib/Connect.dat";
    return false;
  }
  return true;
}

}  // namespace vx::setup
