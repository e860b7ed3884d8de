#include "tests/support/test_engine.h"

#include <sql.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "db/schema.h"
#include "platform/datafile/protected_value_file.h"
#include "platform/datafile/record_table.h"
#include "platform/odbc/odbc_connection.h"
#include "platform/odbc/odbc_result.h"
#include "platform/os/program_folder.h"
#include "shared/error_log.h"
#include "shared/settings.h"
#include "shared/text_cipher.h"

namespace fs = std::filesystem;

namespace vx::test {
namespace {

std::atomic<int> g_counter{0};

DataValue T(const std::string& s) { return {DataValue::Text, s}; }

}  // namespace

std::string ServerConnectionString(const std::string& engine, const ServerSettings& s) {
  if (engine == "postgresql")
    return "DRIVER={PostgreSQL ANSI};DATABASE=" + s.database + ";SERVER=" + s.server +
           ";PORT=" + s.port + ";UID=" + s.user + ";PWD=" + s.password + ";";
  return "DRIVER={MySQL ODBC 3.51 Driver};SERVER=" + s.server + ";DATABASE=" + s.database +
         ";UID=" + s.user + ";PWD=" + s.password + ";PORT=" + s.port + ";";
}

bool ServerFromEnvironment(const std::string& engine, ServerSettings& out) {
  const char* value = std::getenv(engine == "postgresql" ? "VX_TEST_PG" : "VX_TEST_MARIADB");
  if (!value || !*value) return false;
  std::vector<std::string> parts;
  std::string text = value;
  for (int i = 0; i < 4; ++i) {
    size_t bar = text.find('|');
    if (bar == std::string::npos) return false;
    parts.push_back(text.substr(0, bar));
    text = text.substr(bar + 1);
  }
  parts.push_back(text);
  out = {parts[0], parts[1], parts[2], parts[3], parts[4]};
  return true;
}

EngineFolder::EngineFolder() {
  const char* e = std::getenv("VX_TEST_ENGINE");
  engine_ = e && *e ? e : "sqlite";
  int n = g_counter++;
  path_ = (fs::temp_directory_path() /
           ("vx_engine_" + std::to_string(::getpid()) + "_" + std::to_string(n)))
              .string();
  fs::remove_all(path_);
  fs::create_directories(path_ + "/lib");
  fs::create_directories(path_ + "/data");
  SetProgramFolder(path_);
  ::setenv("VX_PROGRAM_FOLDER", path_.c_str(), 1);

  std::string connection;
  if (engine_ == "sqlite") {
    kind_ = "4";
    settings_.database = "DRIVER={SQLite3};Database=" + file("data/his.db") + ";Timeout=5000;";
    connection = settings_.database;
  } else if (engine_ == "postgresql" || engine_ == "mariadb") {
    if (!ServerFromEnvironment(engine_, admin_)) {
      skipReason_ = "no " + engine_ + " test server (run scripts/test)";
      return;
    }
    kind_ = engine_ == "postgresql" ? "7" : "0";
    createdDatabase_ = "vxt_" + std::to_string(::getpid()) + "_" + std::to_string(n);
    DatabaseRef admin;
    if (!OpenDatabase(admin, ServerConnectionString(engine_, admin_))) {
      skipReason_ = engine_ + " test server does not open: " + LastDatabaseMessage(admin);
      createdDatabase_.clear();
      return;
    }
    std::string create = "create database " + createdDatabase_;
    if (engine_ == "mariadb") create += " character set utf8mb4 collate utf8mb4_nopad_bin";
    ExecResult r = RunNativeStatement(admin, create);
    if (!r.ok) {
      skipReason_ = "cannot create a test database: " + r.message;
      createdDatabase_.clear();
      return;
    }
    settings_ = admin_;
    settings_.database = createdDatabase_;
    connection = ServerConnectionString(engine_, settings_);
  } else {
    skipReason_ = "unknown VX_TEST_ENGINE " + engine_;
    return;
  }

  DatabaseRef db;
  if (!OpenDatabase(db, connection)) {
    skipReason_ = "the test database does not open: " + LastDatabaseMessage(db);
    return;
  }
  std::string error;
  if (!ApplySchema(db, &error)) {
    skipReason_ = "the schema does not load: " + error;
    return;
  }

  const std::string key = LoadSecuritySettings().cipherKey;
  auto c = [&](const std::string& s) { return T(EncryptText(s, key).value_or("")); };
  WriteProtectedValues(file("lib/Connect.dat"), LoadSecuritySettings().datafilePassword,
                       {c(""), c(settings_.server), c(settings_.database), c(settings_.user),
                        c(settings_.password), c(settings_.port), c(kind_)},
                       false);
  WriteUserInfo("tester");
  CreateRecordTable(file("lib/errorlog.dat"), ErrorLogFields(), std::nullopt);
}

void EngineFolder::WriteUserInfo(const std::string& login, const std::string& role) {
  WriteProtectedValues(file("lib/userinfo.dat"), LoadSecuritySettings().datafilePassword,
                       {T("label"), T(""), T(login), T(role), T("")}, false);
}

bool LoseConnection(const EngineFolder& folder, DatabaseRef& victim) {
  if (folder.engine() == "sqlite") {
    return SQL_SUCCEEDED(SQLDisconnect(static_cast<SQLHDBC>(victim.hdbc)));
  }
  const bool pg = folder.engine() == "postgresql";
  const std::string id =
      RunQuery(victim, pg ? "select pg_backend_pid()" : "select connection_id()").text(size_t{0});
  if (id.empty()) return false;
  DatabaseRef killer;
  if (!OpenDatabase(killer, ServerConnectionString(folder.engine(), folder.settings())))
    return false;
  if (!RunNativeStatement(killer, pg ? "select pg_terminate_backend(" + id + ")" : "kill " + id).ok)
    return false;
  // The server ends the session on its own time: wait until it is gone.
  const std::string alive = pg ? "select count(*) from pg_stat_activity where pid=" + id
                               : "select count(*) from information_schema.processlist where id=" + id;
  for (int i = 0; i < 200; ++i) {
    if (RunQuery(killer, alive).text(size_t{0}) == "0") return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

EngineFolder::~EngineFolder() {
  if (!createdDatabase_.empty()) {
    DatabaseRef admin;
    if (OpenDatabase(admin, ServerConnectionString(engine_, admin_))) {
      std::string drop = "drop database " + createdDatabase_;
      if (engine_ == "postgresql") drop += " with (force)";
      RunNativeStatement(admin, drop);
    }
  }
  SetProgramFolder("");
  ::unsetenv("VX_PROGRAM_FOLDER");
  fs::remove_all(path_);
}

}  // namespace vx::test
