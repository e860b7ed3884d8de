// The desktop's start-up: vx_his started in a fresh demo program folder with
// the scripted login, timed until its main window, shown after its whole
// creation (the account check included), has painted its first frame
// (VX_END_WHEN_SHOWN): both rows end there, first with the demo's unread
// reminders (whose pop-up opens only after that frame), then with every
// reminder read (wall time, CPU time and peak memory). The floor is a bare
// maximised Qt main window on the same platform (QT_QPA_PLATFORM, offscreen
// unless set) that first checks one password with the login's parameters.
// A second floor does the start-up's work without our code: the password
// check, a plain ODBC connection to the demo's database, and the main
// window's stored form built by Qt's own form loader, shown maximised and
// painted (see bare_window.cpp). Prints three rows of the table.
//   startup_bench [BIN_DIR]   (default: VX_BIN_DIR, else ../bin beside this program)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "suite/passgate/password_hash.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace vx::bench;

namespace {

struct RunFigures {
  bool ok = false;
  double wallMs = 0, cpuMs = 0, peakBytes = 0;
};

// Runs `args` with `extraEnv` added to this process's environment; kills it
// after `limitSeconds`.
RunFigures Run(std::vector<std::string> args, const std::vector<std::string>& extraEnv, int limitSeconds = 120) {
  std::vector<std::string> envText;
  for (char** e = environ; *e; ++e) envText.emplace_back(*e);
  for (const std::string& e : extraEnv) envText.push_back(e);
  std::vector<char*> env, argv;
  for (std::string& e : envText) env.push_back(e.data());
  env.push_back(nullptr);
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  RunFigures figures;
  pid_t pid = 0;
  const auto start = std::chrono::steady_clock::now();
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data()) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return figures;
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage usage{};
  for (;;) {
    pid_t done = wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(limitSeconds)) {
      kill(pid, SIGKILL);
      wait4(pid, &status, 0, &usage);
      std::fprintf(stderr, "%s did not end within %d s\n", args[0].c_str(), limitSeconds);
      return figures;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  figures.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  figures.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
                  (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
  figures.peakBytes = static_cast<double>(usage.ru_maxrss) * 1024;
  figures.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!figures.ok) std::fprintf(stderr, "%s ended with status %d\n", args[0].c_str(), status);
  return figures;
}

struct Medians {
  double wall = 0, cpu = 0, peak = 0;
};

Medians MedianOf(const std::vector<RunFigures>& runs) {
  std::vector<double> wall, cpu, peak;
  for (const RunFigures& r : runs) {
    wall.push_back(r.wallMs);
    cpu.push_back(r.cpuMs);
    peak.push_back(r.peakBytes);
  }
  return {Median(wall), Median(cpu), Median(peak)};
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path here = fs::canonical("/proc/self/exe").parent_path();
  fs::path bin = argc > 1 ? fs::path(argv[1]) : std::getenv("VX_BIN_DIR") ? fs::path(std::getenv("VX_BIN_DIR"))
                                                                         : here.parent_path() / "bin";
  char tmpl[] = "/tmp/vx_startup_bench_XXXXXX";
  const fs::path work = mkdtemp(tmpl);
  const fs::path demo = work / "demo";
  const std::string platform = std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "offscreen";

  Progress("making the demo program folder");
  if (!Run({(bin / "vxsetup").string(), "init", demo.string(), "--demo"}, {}).ok) {
    std::fprintf(stderr, "vxsetup init failed\n");
    return 1;
  }
  // The beginner's wizard has been seen on this workstation.
  std::ofstream(demo / "sysset.ini", std::ios::app) << "\n[vextoraset]\nnostepwin=Y\n";
  const fs::path login = work / "login";
  std::ofstream(login) << "admin\nvxdemo\n";
  ::chmod(login.c_str(), 0600);
  const fs::path runtime = work / "run";
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all);

  const std::vector<std::string> programEnv = {
      "VX_LOGIN_FILE=" + login.string(), "VX_MESSAGES=stderr", "XDG_RUNTIME_DIR=" + runtime.string(),
      "QT_QPA_PLATFORM=" + platform, "VX_END_WHEN_SHOWN=1"};
  const std::vector<std::string> floorEnv = {"QT_QPA_PLATFORM=" + platform};
  const std::string program = (demo / "vx_his").string();
  const std::string bare = (here / "bare_window").string();
  const std::string hash = vx::HashPassword("vxdemo").value_or("");

  // With the demo's unread reminders; the first start of the day also runs
  // the daily pass, so it is not timed.
  Progress("start-up with unread reminders");
  Run({program}, programEnv);
  const std::vector<std::string> sameWork = {bare, "--same-work", hash, (demo / "data" / "his.db").string()};
  std::vector<RunFigures> unread, floor, unreadSame;
  // Eleven pairs for each row, for a steady median.
  const int repeats = Repeats(11);
  for (int i = 0; i < repeats; ++i) {
    unread.push_back(Run({program}, programEnv));
    floor.push_back(Run({bare, "--password-check", hash}, floorEnv));
    unreadSame.push_back(Run(sameWork, floorEnv));
  }

  Progress("start-up with every reminder read");
  if (!Run({(bin / "vxsetup").string(), "sql", demo.string(), "update list_tx_js set [接收状态]='Y'"}, {}).ok)
    std::fprintf(stderr, "the reminders could not be marked read\n");
  std::vector<RunFigures> read, bareOnly, readSame;
  for (int i = 0; i < repeats + 1; ++i) {
    RunFigures r = Run({program}, programEnv);
    RunFigures f = Run({bare, "--password-check", hash}, floorEnv);
    RunFigures b = Run({bare}, floorEnv);
    RunFigures w = Run(sameWork, floorEnv);
    if (i == 0) continue;  // warming up
    read.push_back(r);
    floor.push_back(f);
    bareOnly.push_back(b);
    readSame.push_back(w);
  }
  for (const auto* runs : {&unread, &read, &floor, &bareOnly, &unreadSame, &readSame})
    for (const RunFigures& r : *runs)
      if (!r.ok) std::fprintf(stderr, "(a run failed; its figures are in the medians)\n");

  const Medians u = MedianOf(unread), r = MedianOf(read), f = MedianOf(floor), b = MedianOf(bareOnly);
  // Each run of the program is paired with the floor's run right after it.
  Pairs unreadWall, readWall, readCpu, readPeak, unreadSameWall, readSameWall;
  for (size_t i = 0; i < unread.size(); ++i) {
    unreadWall.add(unread[i].wallMs, floor[i].wallMs);
    unreadSameWall.add(unread[i].wallMs, unreadSame[i].wallMs);
  }
  for (size_t i = 0; i < read.size(); ++i) {
    readSameWall.add(read[i].wallMs, readSame[i].wallMs);
    const RunFigures& fl = floor[unread.size() + i];
    readWall.add(read[i].wallMs, fl.wallMs);
    readCpu.add(read[i].cpuMs, fl.cpuMs);
    readPeak.add(read[i].peakBytes, fl.peakBytes);
  }
  PrintRow("demo start to main window painted after its whole creation (unread reminders)", Secs(u.wall),
           "bare maximised Qt window (" + platform + ") " + Secs(b.wall) + ", with one password check " +
               Secs(f.wall),
           Times(unreadWall.medianRatio()));
  PrintRow("same with the reminders read: wall / CPU / peak memory",
           Secs(r.wall) + " / " + Secs(r.cpu) + " / " + Mebi(r.peak),
           "window with password check: " + Secs(f.wall) + " / " + Secs(f.cpu) + " / " + Mebi(f.peak),
           Times(readWall.medianRatio()) + " / " + Times(readCpu.medianRatio()) + " / " +
               Times(readPeak.medianRatio()));
  PrintRow("the same two start-ups (unread / read)", Secs(u.wall) + " / " + Secs(r.wall),
           "the password check, a plain ODBC connection and the main window's stored form built by Qt's form "
           "loader, shown maximised: " +
               Secs(MedianOf(unreadSame).wall) + " / " + Secs(MedianOf(readSame).wall),
           Times(unreadSameWall.medianRatio()) + " / " + Times(readSameWall.medianRatio()));
  fs::remove_all(work);
  return 0;
}
