#include "tools/vxsetup/init_database.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>

#include "db/schema.h"
#include "db/sql_script.h"
#include "platform/datafile/protected_value_file.h"
#include "platform/odbc/odbc_connection.h"
#include "platform/odbc/odbc_result.h"
#include "platform/text/cp936.h"
#include "shared/database_connection.h"
#include "shared/settings.h"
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

// The kind each engine is stored as.
std::string KindOfEngine(const std::string& engine) {
  if (engine == "postgresql") return "7";
  if (engine == "mariadb") return "0";
  return "4";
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
    if (!o.kind) kind = KindOfEngine(Engine(o));
    if (!o.server) server = "127.0.0.1";
    if (!o.port) port = pg ? "5432" : "3306";
  } else if (!o.kind) {
    kind = KindOfEngine(Engine(o));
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
// lib/Connect.dat in a scratch program folder, and runs `work` (when given)
// on the open connection.
bool WithConnection(const std::string (&plain)[7], const std::function<bool(DatabaseRef&)>& work,
                    std::string& error) {
  std::error_code ec;
  std::string scratch = (fs::temp_directory_path(ec) / "vxsetup_XXXXXX").string();
  if (ec || !::mkdtemp(scratch.data()) || !fs::create_directory(scratch + "/lib", ec))
    return Refuse(error, "cannot make a scratch folder to try the connection in");
  int opened = 0;
  bool done = false;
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
      done = opened == 1 && (!work || work(db));
      CloseDatabase(db);
    }
  }
  fs::remove_all(scratch, ec);
  if (opened != 1)
    return Refuse(error,
                  "the database does not open with these settings" + (message.empty() ? "" : ": " + message));
  return done;
}

// True when every table of the schema is there with every column.
bool HasEveryTable(DatabaseRef& db) {
  for (const SchemaTable& table : Schema()) {
    // A table that could not be read (also for an outage) counts as missing:
    // making it then fails and says why.
    const auto missing = MissingColumnStatements(db, table);
    if (!missing || !missing->empty()) return false;
  }
  return true;
}

// Makes the missing tables and columns (and loads the demo data) on an open
// connection. A database that has every table and column is not asked to
// make any: its user may have the right to work on the tables but not to
// make them. On SQLite it is all one transaction, so that a folder's own
// database that it fails on is left as it was.
bool LoadDatabase(DatabaseRef& db, bool demo, std::string& error) {
  if (DatabaseDbms(db) == Dbms::Unknown)
    return Refuse(error, "the database is none of SQLite, PostgreSQL and MariaDB: init cannot make its tables");
  const bool complete = HasEveryTable(db);  // asked first: a statement that fails ends a transaction
  const bool whole = DatabaseDbms(db) == Dbms::SQLite;
  if (whole && !BeginTransaction(db))
    return Refuse(error, "the database cannot be written: " + LastDatabaseMessage(db));
  bool done = complete || ApplySchema(db, &error) || Refuse(error, "the schema does not load: " + error);
  done = done && (!demo || LoadDemoData(db, error));
  if (whole && !done) RollbackTransaction(db);
  if (whole && done && !CommitTransaction(db))
    return Refuse(error, "the database cannot be written: " + LastDatabaseMessage(db));
  return done;
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// The folder keeps the embedded database it has: init works on it where it
// is, as on a server's.
bool KeepsSqliteFile(const FolderSetupOptions& o, const std::string& dir) {
  return MakesSqliteFile(o) && Exists(dir + "/" + kSqliteFile);
}

// Makes the folder's embedded database readable by its owner only (it holds
// the patients and the password hashes); `was` gets the permission bits it
// had.
bool MakePrivate(const std::string& path, mode_t& was, std::string& error) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return Refuse(error, "cannot examine " + path + ": " + std::strerror(errno));
  was = st.st_mode & 07777;
  if ((was & 077) == 0 || ::chmod(path.c_str(), was & ~mode_t{077}) == 0) return true;
  return Refuse(error, "cannot make " + path + " readable by its owner only: " + std::strerror(errno));
}

}  // namespace

bool IsServerEngine(const FolderSetupOptions& o) {
  return Engine(o) == "postgresql" || Engine(o) == "mariadb";
}

bool SetsUpDatabaseInPlace(const FolderSetupOptions& options, const std::string& dir) {
  return IsServerEngine(options) || KeepsSqliteFile(options, dir);
}

std::vector<std::string> DatabaseSetupFiles(const FolderSetupOptions& options, const std::string& dir) {
  std::vector<std::string> files = {"lib/Connect.dat"};
  if (MakesSqliteFile(options) && !KeepsSqliteFile(options, dir)) files.push_back(kSqliteFile);
  return files;
}

std::vector<std::string> DatabaseReplacedFiles(const FolderSetupOptions& options, const std::string& dir) {
  if (!MakesSqliteFile(options) || KeepsSqliteFile(options, dir)) return {};
  const std::string db = kSqliteFile;
  return {db + "-journal", db + "-wal", db + "-shm"};
}

bool CheckDatabaseSetup(const FolderSetupOptions& o, const std::string& dir, std::string& error) {
  const std::string engine = Engine(o);
  if (engine != "sqlite" && !IsServerEngine(o))
    return Refuse(error, "unknown database engine \"" + engine + "\" (sqlite, postgresql or mariadb)");
  if (o.kind && (o.kind->size() != 1 || (*o.kind)[0] < '0' || (*o.kind)[0] > '7'))
    return Refuse(error, "unknown database kind \"" + *o.kind + "\" (0 to 7)");
  if (o.kind && o.engine && *o.kind != KindOfEngine(engine))
    return Refuse(error, "--db " + engine + " is stored as kind " + KindOfEngine(engine) + ", not " + *o.kind);
  if (o.port && !IsPort(*o.port)) return Refuse(error, "the port must be a number from 1 to 65535");
  const std::pair<const char*, const std::optional<std::string>*> settings[] = {
      {"server", &o.server}, {"port", &o.port}, {"database", &o.database}, {"user", &o.user},
      {"password", &o.password}};
  if (engine == "sqlite" && (!o.kind || (*o.kind == "4" && !o.database))) {
    // The embedded database is the folder's data/his.db: a setting of a
    // server would be stored and never used.
    for (const auto& [name, value] : settings)
      if (*value)
        return Refuse(error, std::string("--") + name +
                                 " is a setting of a database server: give --db postgresql or mariadb, "
                                 "or --kind with the settings of that kind");
  }
  // Kind 4 keeps a whole connection string as its database setting.
  const bool wholeString = o.kind && *o.kind == "4";
  for (const auto& [name, value] : settings) {
    if (wholeString && value == &o.database) continue;
    if (*value && (*value)->find_first_of(kConnectionStringSyntax) != std::string::npos)
      return Refuse(error, std::string("--") + name + " may not hold \";\", \"{\" or \"}\"");
  }
  if (MakesSqliteFile(o)) {
    // Init works on the folder's own database file only: through a link it
    // would work on a file elsewhere, and make that one private.
    const std::string path = dir + "/" + kSqliteFile;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      const char* what = S_ISLNK(st.st_mode) ? "a symbolic link" : S_ISDIR(st.st_mode) ? "a folder" : "a special file";
      return Refuse(error, path + " is not a plain file (" + what +
                               "): put the folder's database file in its place, or move it away to have a new one "
                               "made");
    }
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
  return MakesSqliteFile(o) || WithConnection(plain, nullptr, error);
}

bool SetUpDatabase(const FolderSetupOptions& o, const std::string& dir, const std::string& staged,
                   std::string& error) {
  std::string plain[7];
  PlainValues(o, dir, plain);
  std::vector<DataValue> values;
  if (!EncipherValues(plain, values, error)) return false;
  if (WriteProtectedValues(staged + "/lib/Connect.dat", LoadSecuritySettings().datafilePassword, values, false) !=
      DataFileStatus::Ok)
    return Refuse(error, "cannot write " + dir + "/lib/Connect.dat");
  if (!MakesSqliteFile(o))
    return WithConnection(plain, [&](DatabaseRef& db) { return LoadDatabase(db, o.demo, error); }, error);
  if (KeepsSqliteFile(o, dir)) {
    const std::string path = dir + "/" + kSqliteFile;
    mode_t was = 0;
    if (!MakePrivate(path, was, error)) return false;
    DatabaseRef db;
    const bool done = OpenDatabase(db, SqliteConnectionString(dir, false))
                          ? LoadDatabase(db, o.demo, error)
                          : Refuse(error, "the database " + path + " does not open: " + LastDatabaseMessage(db));
    CloseDatabase(db);
    if (!done) ::chmod(path.c_str(), was);
    return done;
  }
  // A new database is its owner's alone from its first byte on.
  const std::string path = staged + "/" + kSqliteFile;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0 || ::close(fd) != 0)
    return Refuse(error, "cannot make " + dir + "/" + kSqliteFile + ": " + std::strerror(errno));
  DatabaseRef db;
  if (!OpenDatabase(db, SqliteConnectionString(staged, false)))
    return Refuse(error, "the database does not open: " + LastDatabaseMessage(db));
  const bool done = LoadDatabase(db, o.demo, error);
  CloseDatabase(db);
  return done;
}

bool LoadDemoData(DatabaseRef& db, std::string& error, size_t* statements) {
  // The tables the demo fills: a demo loaded over rows that are there
  // already would give them a second administrator (and a second of much
  // else), so it goes only into empty ones.
  std::set<std::string> tables;
  const std::string insert = "insert into ";
  for (const std::string& statement : SplitSqlScript(DemoSql())) {
    if (statement.compare(0, insert.size(), insert) != 0) continue;
    const size_t end = statement.find_first_of(" (", insert.size());
    tables.insert(statement.substr(insert.size(), end - insert.size()));
  }
  for (const std::string& table : tables) {
    QueryResult rows = RunQuery(db, "select [ID] from " + table, 1);
    if (rows.unreachable() || !rows.ok())
      return Refuse(error, "the demo data does not load: " + rows.message());
    if (!rows.atEnd())
      return Refuse(error, "the demo data does not load: the table " + table +
                               " holds rows already (the demo goes only into empty tables)");
  }
  // Within a transaction under way, as its part.
  const bool ownTransaction = !InTransaction(db);
  if (ownTransaction && !BeginTransaction(db))
    return Refuse(error, "the demo data does not load: " + LastDatabaseMessage(db));
  std::string why;
  if (!RunSqlScript(db, DemoSql(), &why, statements)) {
    if (ownTransaction) RollbackTransaction(db);
    return Refuse(error, "the demo data does not load: " + why);
  }
  if (!FillDemoButtonPictures(db, why)) {
    if (ownTransaction) RollbackTransaction(db);
    return Refuse(error, "the demo button pictures do not load: " + why);
  }
  if (ownTransaction && !CommitTransaction(db))
    return Refuse(error, "the demo data does not load: " + LastDatabaseMessage(db));
  return true;
}

}  // namespace vx::setup
