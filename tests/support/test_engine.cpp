#include "tests/support/test_engine.h"

#include <sql.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

bool ServerFromEnvironment(const std::string& engine, ServerSettings& out, TestServer server) {
  std::string variable = engine == "postgresql" ? "VX_TEST_PG" : "VX_TEST_MARIADB";
  if (server == TestServer::Restartable) variable += "_RESTARTABLE";
  const char* value = std::getenv(variable.c_str());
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

EngineFolder::EngineFolder(TestServer server) : server_(server) {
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

  std::string connection;
  if (engine_ == "sqlite") {
    kind_ = "4";
    settings_.database = "DRIVER={SQLite3};Database=" + file("data/his.db") + ";Timeout=5000;";
    connection = settings_.database;
  } else if (engine_ == "postgresql" || engine_ == "mariadb") {
    if (!ServerFromEnvironment(engine_, admin_, server_)) {
      skipReason_ = std::string("no ") + (server_ == TestServer::Restartable ? "restartable " : "") + engine_ +
                    " test server (run scripts/test)";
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

namespace {

// The first field of a query's first row; "" when the query did not reach
// the database.
std::string FirstField(DatabaseRef& db, const std::string& sql) {
  const QueryResult read = RunQuery(db, sql);
  return read.unreachable() ? std::string() : read.text(size_t{0});
}

// Ends the sessions of `folder`'s server that `which` names (a condition on
// pg_stat_activity or information_schema.processlist), from a connection of
// its own, and waits until they are gone: the server ends a session on its
// own time.
bool EndSessions(const EngineFolder& folder, const std::string& which) {
  const bool pg = folder.engine() == "postgresql";
  DatabaseRef killer;
  if (!OpenDatabase(killer, ServerConnectionString(folder.engine(), folder.settings()))) return false;
  const std::string sessions = pg ? " from pg_stat_activity where pid<>pg_backend_pid() and " + which
                                  : " from information_schema.processlist where id<>connection_id() and " + which;
  const QueryResult ids = RunQuery(killer, std::string(pg ? "select pid" : "select id") + sessions);
  if (ids.unreachable() || !ids.ok()) return false;
  for (size_t r = 0; r < ids.rowCount(); ++r) {
    const std::string id = ids.row(r).at(0).value_or("");
    const ExecResult killed =
        RunNativeStatement(killer, pg ? "select pg_terminate_backend(" + id + ")" : "kill connection " + id);
    // A session that ended by itself since it was listed is gone already
    // (MariaDB's error 1094, "Unknown thread id").
    if (!killed.ok && (pg || killed.message.find("Unknown thread id") == std::string::npos)) return false;
  }
  for (int i = 0; i < 3000; ++i) {
    if (FirstField(killer, "select count(*)" + sessions) == "0") return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace

bool LoseConnection(const EngineFolder& folder, DatabaseRef& victim) {
  if (folder.engine() == "sqlite") {
    return SQL_SUCCEEDED(SQLDisconnect(static_cast<SQLHDBC>(victim.hdbc)));
  }
  const bool pg = folder.engine() == "postgresql";
  const std::string id = FirstField(victim, pg ? "select pg_backend_pid()" : "select connection_id()");
  if (id.empty()) return false;
  return EndSessions(folder, (pg ? "pid=" : "id=") + id);
}

bool EndOtherSessions(const EngineFolder& folder) {
  if (folder.engine() == "sqlite") return false;
  return EndSessions(folder, folder.engine() == "postgresql"
                                 ? "datname=current_database() and backend_type='client backend'"
                                 : "db=database()");
}

OtherWorkstation::OtherWorkstation(const std::function<std::string(const Report& report)>& work) {
  int fds[2], gate[2];
  if (::pipe(fds) != 0) return;
  if (::pipe(gate) != 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return;
  }
  std::fflush(nullptr);
  pid_ = ::fork();
  if (pid_ == 0) {
    ::close(fds[0]);
    ::close(gate[1]);
    char go = 0;
    if (::read(gate[0], &go, 1) != 1) ::_exit(0);
    auto send = [&](const std::string& line) {
      const std::string text = line + "\n";
      for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fds[1], text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
      }
    };
    send(work(send));
    ::_exit(0);
  }
  ::close(fds[1]);
  ::close(gate[0]);
  if (pid_ < 0) {
    ::close(fds[0]);
    ::close(gate[1]);
    return;
  }
  fd_ = fds[0];
  go_ = gate[1];
}

void OtherWorkstation::Start() {
  if (go_ < 0) return;
  const char go = 1;
  (void)!::write(go_, &go, 1);
  ::close(go_);
  go_ = -1;
}

std::string OtherWorkstation::NextLine() {
  for (;;) {
    const size_t end = buffer_.find('\n');
    if (end != std::string::npos) {
      last_ = buffer_.substr(0, end);
      buffer_.erase(0, end + 1);
      return last_;
    }
    char chunk[512];
    const ssize_t n = fd_ < 0 ? 0 : ::read(fd_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = -1;
      return "";
    }
    buffer_.append(chunk, static_cast<size_t>(n));
  }
}

std::string OtherWorkstation::Result() {
  while (fd_ >= 0) NextLine();
  if (pid_ > 0) {
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  return last_;
}

OtherWorkstation::~OtherWorkstation() {
  if (go_ >= 0) ::close(go_);
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (fd_ >= 0) ::close(fd_);
}

namespace {

// The system call a process sleeps in, from /proc/PID/syscall ("" when it
// runs or is gone).
long SleepingIn(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
  std::string first;
  if (!(file >> first) || first.empty() || first[0] < '0' || first[0] > '9') return -1;
  return std::atol(first.c_str());
}

// Whether a session of this database other than `observer`'s waits for a row
// lock on MariaDB. Its table of transactions (information_schema.innodb_trx)
// is a copy that the server renews only once nobody has read it for a tenth
// of a second, so that tests polling it side by side would read a stale copy
// for ever; the engine's status report is made afresh on every request.
bool MariaDbSessionWaitsForALock(DatabaseRef& observer) {
  QueryResult sessions = RunQuery(observer,
                                  "select id from information_schema.processlist "
                                  "where db=database() and id<>connection_id()");
  if (sessions.unreachable()) return false;
  std::vector<std::string> ids;
  for (; !sessions.atEnd(); sessions.moveNext()) ids.push_back(sessions.text(size_t{0}));
  const QueryResult status = RunQuery(observer, "show engine innodb status");
  if (status.unreachable()) return false;
  const std::string report = status.text(size_t{2});
  // One block a transaction: "---TRANSACTION …", then "LOCK WAIT …" while it
  // waits, and "… thread id N, …" naming its session.
  for (size_t at = report.find("---TRANSACTION"); at != std::string::npos;) {
    const size_t next = report.find("---TRANSACTION", at + 1);
    const std::string block = report.substr(at, next == std::string::npos ? std::string::npos : next - at);
    at = next;
    if (block.find("\nLOCK WAIT") == std::string::npos) continue;
    for (const std::string& id : ids)
      if (block.find("thread id " + id + ",") != std::string::npos) return true;
  }
  return false;
}

}  // namespace

bool WaitUntilWaitingForALock(const EngineFolder& folder, OtherWorkstation& other) {
  std::string waiting;
  DatabaseRef observer;
  const bool server = folder.engine() == "postgresql" || folder.engine() == "mariadb";
  if (folder.engine() == "postgresql")
    waiting = "select count(*) from pg_stat_activity where datname=current_database() and wait_event_type='Lock'";
  if (server && !OpenDatabase(observer, ServerConnectionString(folder.engine(), folder.settings())))
    return false;
  for (int i = 0; i < 60000; ++i) {
    if (::waitpid(other.pid(), nullptr, WNOHANG) != 0) return false;
    if (!server) {
      // The SQLite driver waits for a lock in a sleep of its own.
      const long call = SleepingIn(other.pid());
      if (call == SYS_nanosleep || call == SYS_clock_nanosleep) return true;
    } else if (waiting.empty() ? MariaDbSessionWaitsForALock(observer) : FirstField(observer, waiting) != "0") {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

bool EngineFolder::ControlServer(const std::string& action) {
  if (engine_ == "sqlite" || server_ != TestServer::Restartable || !skipReason_.empty()) return false;
  const char* source = std::getenv("VX_SOURCE_DIR");
  if (!source) return false;
  const std::string command = std::string("bash -c 'source \"") + source +
                              "/scripts/test-servers\" && control_test_server " + action + " " +
                              (engine_ == "postgresql" ? "pg" : "mariadb") + "'";
  const int status = std::system(command.c_str());
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool EngineFolder::StopServer() {
  if (!ControlServer("stop")) return false;
  stopped_ = true;
  return true;
}

bool EngineFolder::StartServer() {
  if (!ControlServer("start")) return false;
  stopped_ = false;
  return true;
}

bool EngineFolder::RestartServer() { return ControlServer("restart"); }

namespace {

// Drops a test database of a server engine, or says on stderr why it stays.
// On PostgreSQL a forced drop ends the sessions still in the database, but
// only when the test user may end every one of them: an autovacuum worker
// visiting the database belongs to no role, and the forced drop then refuses
// at once. A plain drop stops such a worker itself, but refuses when another
// session stays on past a few seconds. So the two take turns, a few times.
void DropTestDatabase(const std::string& engine, const ServerSettings& admin, const std::string& name) {
  DatabaseRef db;
  if (!OpenDatabase(db, ServerConnectionString(engine, admin))) {
    std::fprintf(stderr, "test database %s is left on the server: %s\n", name.c_str(),
                 LastDatabaseMessage(db).c_str());
    return;
  }
  std::vector<std::string> drops = {"drop database " + name};
  if (engine == "postgresql") drops = {drops[0] + " with (force)", drops[0], drops[0] + " with (force)"};
  std::string message;
  for (const std::string& drop : drops) {
    const ExecResult r = RunNativeStatement(db, drop);
    if (r.ok) return;
    message = r.message;
  }
  std::fprintf(stderr, "test database %s is left on the server: %s\n", name.c_str(), message.c_str());
}

}  // namespace

EngineFolder::~EngineFolder() {
  if (stopped_) StartServer();
  if (!createdDatabase_.empty()) DropTestDatabase(engine_, admin_, createdDatabase_);
  SetProgramFolder("");
  fs::remove_all(path_);
}

}  // namespace vx::test
