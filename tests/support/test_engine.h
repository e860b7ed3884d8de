#pragma once
// A temporary program folder whose lib/Connect.dat names a fresh database on
// the engine this test process runs against, holding the whole schema:
//   VX_TEST_ENGINE = sqlite (default) | postgresql | mariadb
// The server engines are found through VX_TEST_PG / VX_TEST_MARIADB
// ("server|port|database|user|password", set by scripts/test-servers); each
// test process makes its own database there and drops it at the end. The
// folder also holds lib/userinfo.dat (login "tester") and an empty
// lib/errorlog.dat, and is the program folder while it lives.
#include <sys/types.h>

#include <functional>
#include <string>

#include "platform/odbc/database_ref.h"

namespace vx::test {

struct ServerSettings {
  std::string server, port, database, user, password;
};

// The connection string of a server engine ("postgresql" or "mariadb").
std::string ServerConnectionString(const std::string& engine, const ServerSettings& settings);

// Which server of the engine a folder's database lives on: the one every
// server test shares, or the one kept for tests that stop and start their
// server (VX_TEST_PG_RESTARTABLE / VX_TEST_MARIADB_RESTARTABLE; such a test
// holds the ctest resource lock vx_restartable_<engine>, see
// vx_add_server_variants).
enum class TestServer { Shared, Restartable };

class EngineFolder {
 public:
  explicit EngineFolder(TestServer server = TestServer::Shared);
  ~EngineFolder();
  EngineFolder(const EngineFolder&) = delete;
  EngineFolder& operator=(const EngineFolder&) = delete;

  // "" when the folder is ready; otherwise why not (the test should skip).
  const std::string& skipReason() const { return skipReason_; }
  // The engine's name: "sqlite", "postgresql" or "mariadb".
  const std::string& engine() const { return engine_; }
  const std::string& path() const { return path_; }
  std::string file(const std::string& relative) const { return path_ + "/" + relative; }

  // The connection settings written to lib/Connect.dat (plain).
  const std::string& kind() const { return kind_; }
  const ServerSettings& settings() const { return settings_; }

  void WriteUserInfo(const std::string& login, const std::string& role = "");

  // Stops, starts or restarts the folder's server with the server's own
  // tools (only a Restartable one; false on SQLite or when that fails). Each
  // returns once the server is down, or up and answering. A server stopped
  // is started again when the folder goes.
  bool StopServer();
  bool StartServer();
  bool RestartServer();

 private:
  bool ControlServer(const std::string& action);

  TestServer server_;
  bool stopped_ = false;
  std::string engine_, path_, kind_, skipReason_, createdDatabase_;
  ServerSettings settings_, admin_;
};

// Ends the session of `victim` as a server that stops would: on the server
// engines another connection of `folder` terminates it
// (pg_terminate_backend, KILL CONNECTION) and waits until it is gone; on
// SQLite the connection is disconnected under the DatabaseRef (which the
// driver refuses while a transaction is open or a prepared statement is
// kept on it). The next
// request on `victim` finds the connection lost; whatever its open
// transaction held is undone. False when that could not be done.
bool LoseConnection(const EngineFolder& folder, DatabaseRef& victim);
// Ends every session on the database of `folder` but the one that ends
// them, as LoseConnection does (also a session that is being opened). False
// on SQLite or when that could not be done.
bool EndOtherSessions(const EngineFolder& folder);

// Another workstation: a child process of its own, in which `work` runs
// once Start() is called. It opens its own connections (it must not touch
// the parent's) and ends without running the parent's destructors. Make it
// before the test's own connections take a lock: SQLite remembers the locks
// of the process in memory, which the child would copy. `report` sends the
// parent a line; what `work` returns is its last line.
class OtherWorkstation {
 public:
  using Report = std::function<void(const std::string& line)>;
  explicit OtherWorkstation(const std::function<std::string(const Report& report)>& work);
  ~OtherWorkstation();
  OtherWorkstation(const OtherWorkstation&) = delete;
  OtherWorkstation& operator=(const OtherWorkstation&) = delete;

  void Start();
  pid_t pid() const { return pid_; }
  // The next line the workstation sends; "" once it ended without one.
  std::string NextLine();
  // Waits until the workstation ended; its last line.
  std::string Result();

 private:
  pid_t pid_ = -1;
  int fd_ = -1, go_ = -1;
  std::string buffer_, last_;
};

// Waits until `other` is seen waiting for a lock another connection holds on
// the database of `folder`: on the server engines as the server shows it
// (a session of the database waiting for a lock), on SQLite as the process
// sleeping in the driver's busy wait. False when it ended first or was not
// seen waiting within a minute.
bool WaitUntilWaitingForALock(const EngineFolder& folder, OtherWorkstation& other);

// The settings of a server engine from its environment variable; false when
// the variable is absent.
bool ServerFromEnvironment(const std::string& engine, ServerSettings& out,
                           TestServer server = TestServer::Shared);

// Skips the test (or fails it when scripts/test-servers promised the servers)
// when the folder could not be made.
#define VX_REQUIRE_ENGINE(folder)                                                 \
  do {                                                                            \
    if (!(folder).skipReason().empty()) {                                         \
      if (std::getenv("VX_TEST_SERVERS_EXPECTED"))                                \
        FAIL() << (folder).skipReason();                                          \
      else                                                                        \
        GTEST_SKIP() << (folder).skipReason();                                    \
    }                                                                             \
  } while (0)

}  // namespace vx::test
