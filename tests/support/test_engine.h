#pragma once
// A temporary program folder whose lib/Connect.dat names a fresh database on
// the engine this test process runs against, holding the whole schema:
//   VX_TEST_ENGINE = sqlite (default) | postgresql | mariadb
// The server engines are found through VX_TEST_PG / VX_TEST_MARIADB
// ("server|port|database|user|password", set by scripts/test-servers); each
// test process makes its own database there and drops it at the end. The
// folder also holds lib/userinfo.dat (login "tester") and an empty
// lib/errorlog.dat, and is the program folder while it lives.
#include <string>

#include "platform/odbc/database_ref.h"

namespace vx::test {

struct ServerSettings {
  std::string server, port, database, user, password;
};

// The connection string of a server engine ("postgresql" or "mariadb").
std::string ServerConnectionString(const std::string& engine, const ServerSettings& settings);

class EngineFolder {
 public:
  EngineFolder();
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

 private:
  std::string engine_, path_, kind_, skipReason_, createdDatabase_;
  ServerSettings settings_, admin_;
};

// Ends the session of `victim` as a server that stops would: on the server
// engines another connection of `folder` terminates it (and waits until it is
// gone); on SQLite the file goes away under the connection. Every statement
// on `victim` fails afterwards; whatever its open transaction held is undone.
// False when that could not be done.
bool LoseConnection(const EngineFolder& folder, DatabaseRef& victim);

// The settings of a server engine from its environment variable; false when
// the variable is absent.
bool ServerFromEnvironment(const std::string& engine, ServerSettings& out);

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
