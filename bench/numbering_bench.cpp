// Several workstations claiming document numbers for one form and saving
// documents at the same time, on PostgreSQL and on MariaDB (the servers named
// by VX_TEST_PG and VX_TEST_MARIADB, "server|port|database|user|password", as
// scripts/test-servers sets them). For N = 2, 5 and 20 workstation processes
// it runs for a bounded time (VX_BENCH_SECONDS, 30 by default); every third
// save (the first of every third workstation) takes twice the number lock's
// lease, 8 s between its claim and its commit. It prints:
//   duplicates  numbers stored more than once (must be 0)
//   saves/s     documents stored per second of the run (from the first save's
//               start to the last one's end), and that figure against the
//               lease's ceiling of one claim per four seconds
//   abandoned   saves still waiting for a number when the run ended
//   reclaims    claims rolled back because another claim took their serial
//               meanwhile (the save claims again)
//   gap         the shortest time between two successful claims, from the
//               lock times they wrote (the lease lasts four seconds, so never
//               below 4.0 s)
//   wait        the longest a save waited for its number, and the longest
//               a save took from its first claim to its commit
// A workstation that meets a held lock waits as the countdown window does:
// five ticks of 0.8 to 1.2 s, then a retry, then a second's pause and five
// ticks again.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "inpatient/document_numbering.h"
#include "inpatient/module_globals.h"
#include "platform/odbc/odbc_connection.h"
#include "platform/odbc/odbc_result.h"
#include "platform/os/program_folder.h"
#include "platform/ui/message_port.h"
#include "shared/database_connection.h"
#include "shared/sql_operations.h"
#include "shared/sql_text.h"
#include "tests/support/test_engine.h"

extern char** environ;

namespace {

constexpr const char* kForm = "押金收取";
constexpr int kSlowSaveMs = 8000;  // twice the four-second lease
constexpr int kSlowEvery = 3;
constexpr double kLeaseCeiling = 1.0 / vx::kNumberLockSeconds;  // claims per second

long long WallMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Messages of a workstation: counted, never shown.
class CountingPort : public vx::MessagePort {
 public:
  int shown = 0;
  void messageBox(const std::string&, const std::string& text, vx::MessageIcon) override {
    ++shown;
    std::fprintf(stderr, "message: %s\n", text.c_str());
  }
  bool confirmBox(const std::string&, const std::string&) override { return true; }
  void errorDialog(const std::string&, const std::string& details) override {
    ++shown;
    std::fprintf(stderr, "error: %s\n", details.c_str());
  }
};

// ---- one workstation (a child process)

int Worker(int id, int seconds, const std::string& folder) {
  // The folder of the run's database, which the parent made.
  vx::SetProgramFolder(folder);
  CountingPort port;
  vx::SetMessagePort(&port);
  vx::DatabaseRef db;
  if (vx::ConnectDatabase(db) != 1) {
    std::fprintf(stderr, "workstation %d: no connection\n", id);
    return 1;
  }
  const long long deadline = WallMs() + seconds * 1000LL;
  // The countdown window's timing: five ticks, a retry; a second's pause
  // and five ticks before each further retry. A workstation still waiting
  // when the run is over gives up (its save counts as abandoned).
  vx::SetNumberLockWaiter([&db, deadline] {
    vx::NumberRetryState& retry = vx::Globals().numberRetry;
    for (int round = 0;; ++round) {
      if (WallMs() > deadline) {
        vx::Globals().numberRetry.result.clear();
        return;
      }
      if (round > 0) SleepMs(1000);
      for (int tick = 0; tick < 5; ++tick) SleepMs(vx::NumberingRandom(800, 1200));
      const std::string number = vx::NextDocumentNumber(db, retry.formName, 1).valueOr("");
      if (!number.empty() || vx::LastNumberLockOutcome() != vx::NumberLockOutcome::Held) {
        vx::Globals().numberRetry.result = number;
        return;
      }
    }
  });
  vx::SeedNumberingRandom(static_cast<unsigned>(getpid()));
  const std::string patient = std::string("W").append(std::to_string(id));
  for (int save = 0; WallMs() < deadline; ++save) {
    const long long start = WallMs();
    long long numbered = 0;         // when its first number came, on this clock
    std::vector<long long> claims;  // the lock times of its claims, on the server's clock
    const bool slow = (save + id) % kSlowEvery == 0;
    const std::optional<std::string> stored =
        vx::SaveWithClaimedNumber(db, kForm, "押金收取号", [&](const vx::ClaimedNumber& claim, long long& documentId) {
          const std::string& number = claim.number;
          if (claims.empty()) numbered = WallMs();
          claims.push_back(vx::LockTimeMilliseconds(claim.lockTime).value_or(0));
          // Only a save's first attempt is slow: its retry claims afresh.
          if (slow && claims.size() == 1) SleepMs(kSlowSaveMs);
          return vx::InsertDocumentRow(db, "list_yjsq",
                                       "([押金收取号],[状态],[住院号]) values (" + vx::Quote(number) +
                                           ",'已处理'," + vx::Quote(patient) + ")",
                                       documentId);
        });
    const long long end = WallMs();
    std::printf("save %d %s %lld %lld %lld", stored ? 1 : 0, stored ? stored->c_str() : "-",
                start, end, numbered);
    for (long long c : claims) std::printf(" %lld", c);
    std::printf("\n");
    std::fflush(stdout);
  }
  return 0;
}

// ---- the coordinator

struct Save {
  bool stored = false;
  std::string number;
  long long start = 0, end = 0, numbered = 0;
  std::vector<long long> claims;
};

std::vector<Save> RunWorkstations(const std::string& self, int n, int seconds, const std::string& folder) {
  std::vector<pid_t> pids;
  std::vector<int> pipes;
  for (int i = 0; i < n; ++i) {
    int fd[2];
    if (pipe(fd) != 0) break;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fd[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fd[0]);
    const std::string idText = std::to_string(i), secondsText = std::to_string(seconds);
    char* argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>("--workstation"),
                    const_cast<char*>(idText.c_str()), const_cast<char*>(secondsText.c_str()),
                    const_cast<char*>(folder.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, environ) == 0) {
      pids.push_back(pid);
      pipes.push_back(fd[0]);
    } else {
      close(fd[0]);
    }
    close(fd[1]);
    posix_spawn_file_actions_destroy(&actions);
  }
  std::vector<Save> saves;
  for (int fd : pipes) {
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, got);
    close(fd);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      std::istringstream words(line);
      std::string tag;
      int stored = 0;
      Save s;
      if (!(words >> tag >> stored >> s.number >> s.start >> s.end >> s.numbered) ||
          tag != "save")
        continue;
      s.stored = stored == 1;
      for (long long c; words >> c;) s.claims.push_back(c);
      saves.push_back(std::move(s));
    }
  }
  for (pid_t pid : pids) waitpid(pid, nullptr, 0);
  return saves;
}

void Report(vx::DatabaseRef& db, int n, const std::vector<Save>& saves) {
  int stored = 0, abandoned = 0, reclaims = 0;
  long long longestWait = 0, longestSave = 0, first = 0, last = 0;
  std::vector<long long> claims;
  for (const Save& s : saves) {
    if (s.stored) ++stored; else ++abandoned;
    first = first == 0 ? s.start : std::min(first, s.start);
    last = std::max(last, s.end);
    // Every claimed number but the one stored was rolled back: its serial
    // had been taken by another claim meanwhile.
    reclaims += static_cast<int>(s.claims.size()) - (s.stored ? 1 : 0);
    longestWait = std::max(longestWait, (s.numbered > 0 ? s.numbered : s.end) - s.start);
    longestSave = std::max(longestSave, s.end - s.start);
    claims.insert(claims.end(), s.claims.begin(), s.claims.end());
  }
  std::sort(claims.begin(), claims.end());
  long long gap = -1;
  for (size_t i = 1; i < claims.size(); ++i)
    if (gap < 0 || claims[i] - claims[i - 1] < gap) gap = claims[i] - claims[i - 1];
  // A count that could not be read shows as "?".
  auto count = [&db](const std::string& sql) -> std::string {
    const vx::QueryResult r = vx::RunQuery(db, sql);
    return r.unreachable() || !r.ok() ? "?" : r.text(size_t{0});
  };
  const std::string duplicates = count(
      "select count(*) from (select [押金收取号] from list_yjsq group by [押金收取号] having count(*)>1) d");
  const std::string rows = count("select count(*) from list_yjsq");
  const double elapsed = (last - first) / 1000.0;
  const double perSecond = elapsed > 0 ? stored / elapsed : 0;
  std::printf("  N=%-3d %5.1f s  stored %3d (rows %s)  abandoned %2d  duplicates %s  "
              "saves/s %.3f = %.2f of the lease ceiling  reclaims %2d  gap %.2f s  "
              "longest wait %.1f s  longest save %.1f s\n",
              n, elapsed, stored, rows.c_str(), abandoned, duplicates.c_str(), perSecond,
              perSecond / kLeaseCeiling, reclaims, gap < 0 ? 0.0 : gap / 1000.0,
              longestWait / 1000.0, longestSave / 1000.0);
  std::fflush(stdout);
}

void Measure(const std::string& self, const char* engine, int seconds) {
  setenv("VX_TEST_ENGINE", engine, 1);
  vx::test::EngineFolder folder;  // a database of its own, dropped at the end
  if (!folder.skipReason().empty()) {
    std::printf("%s: skipped (%s)\n", engine, folder.skipReason().c_str());
    return;
  }
  vx::DatabaseRef db;
  if (vx::ConnectDatabase(db) != 1) return;
  vx::RunStatement(db, std::string("insert into setup_biaodan ([表单名称],[库],[码头],[年],[月],"
                                   "[日],[流水位数],[流水]) values ('") +
                           kForm + "','list_yjsq','YS','','','','6','1')");
  std::printf("%s (%d s per run, one save in %d takes %d s from claim to commit)\n", engine,
              seconds, kSlowEvery, kSlowSaveMs / 1000);
  for (int n : {2, 5, 20}) {
    vx::RunStatement(db, "delete from list_yjsq");
    vx::RunStatement(db, std::string("update setup_biaodan set [流水]='1',[获取时间]='',"
                                     "[当前获取帐号]='' where [表单名称]='") + kForm + "'");
    Report(db, n, RunWorkstations(self, n, seconds, folder.path()));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--workstation")
    return Worker(std::atoi(argv[2]), std::atoi(argv[3]), argv[4]);
  const char* given = std::getenv("VX_BENCH_SECONDS");
  const int seconds = given ? std::max(5, std::atoi(given)) : 30;
  const std::string self = "/proc/self/exe";
  char path[4096] = {};
  const ssize_t length = readlink(self.c_str(), path, sizeof path - 1);
  const std::string program = length > 0 ? std::string(path, static_cast<size_t>(length)) : argv[0];
  Measure(program, "postgresql", seconds);
  Measure(program, "mariadb", seconds);
  return 0;
}
