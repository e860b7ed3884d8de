// A desktop running from a program folder and an operator working on the same
// folder with vxsetup, each a real process: while the desktop runs (from its
// first step to its end, a logout's hand-over included) every vxsetup
// command that writes the folder is refused and changes nothing; a desktop
// that starts while such a command works says so and ends without writing.
// After each scenario every protected file opens under the secret the folder
// stores and a desktop signs in.
//
// The desktop is a copy of vx_his that the test drives through its seams
// (driven_desktop_seams.cpp): it says when it is up, presses what the test
// names, and stops where the test asks it to.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>

#include "platform/datafile/protected_value_file.h"
#include "platform/datafile/record_table.h"
#include "platform/odbc/odbc_connection.h"
#include "platform/odbc/odbc_result.h"
#include "platform/os/ini_file.h"
#include "platform/os/security_settings.h"
#include "shared/settings.h"
#include "tests/support/answer_matchers.h"
#include "tests/support/cut_short.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

using vx::testing::HeldCommand;
using vx::testing::RunResult;

const char kProgramRuns[] = "a program is running from ";
const char kMaintained[] = "系统正在维护，请稍后再运行本程序！";

// A desktop process of the test and its end of the channel to it.
struct Desktop {
  pid_t pid = -1;
  int channel = -1;
  std::string err;  // the file its standard error goes to
};

class OneWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tmp_.path().empty());
    // A program that a desktop starts at its logout outlives it: it becomes
    // this process's child, so that the test can wait for its end.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    // The tool with the driven desktop and its login module beside it, as
    // it delivers them into the folders it makes.
    const std::string built = std::getenv("VX_BIN_DIR");
    fs::create_directory(bin_);
    tool_ = bin_ + "/vxsetup";
    cutShort_ = bin_ + "/vxsetup_cut_short";
    fs::copy_file(built + "/vxsetup", tool_);
    fs::copy_file(VX_CUT_SHORT_TOOL, cutShort_);
    fs::copy_file(VX_DRIVEN_DESKTOP, bin_ + "/vx_his");
    fs::copy_file(built + "/passgate.so", bin_ + "/passgate.so");
    ASSERT_EQ(Run({"init", folder_, "--demo"}).code, 0);
    vx::IniWrite(folder_ + "/sysset.ini", "vextoraset", "nostepwin", "Y");
    vx::IniWrite(folder_ + "/sysset.ini", "vextoraset", "nobackwin", "Y");
    vx::testing::WriteFile(login_, "clerk\nvxdemo\n");
    ::chmod(login_.c_str(), 0600);
    fs::create_directory(runtime_);
    fs::permissions(runtime_, fs::perms::owner_all);

    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket_.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << socket_;
    ASSERT_EQ(::listen(listener_, 8), 0);
  }

  void TearDown() override {
    for (Desktop* d : live_) {
      ::kill(d->pid, SIGKILL);
      ::waitpid(d->pid, nullptr, 0);
    }
    for (const auto& [pid, fd] : early_) ::close(fd);
    if (listener_ >= 0) ::close(listener_);
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
  }

  RunResult Run(std::vector<std::string> args) {
    args.insert(args.begin(), tool_);
    return vx::testing::RunProgram(std::move(args));
  }

  // Starts the folder's desktop with the scripted login and waits until it
  // has said hello (or has ended before).
  Desktop& Start(std::vector<std::string> env = {}) {
    auto* d = new Desktop;
    owned_.emplace_back(d);
    d->err = tmp_.file("desktop" + std::to_string(owned_.size()) + ".err");
    env.insert(env.end(), {"VX_DRIVE_SOCKET=" + socket_, "VX_LOGIN_FILE=" + login_, "VX_MESSAGES=stderr",
                           "XDG_RUNTIME_DIR=" + runtime_});
    d->pid = vx::testing::StartProgram({folder_ + "/vx_his"}, tmp_.file("desktop.out"), d->err, env);
    if (d->pid > 0) live_.push_back(d);
    d->channel = d->pid > 0 ? Accept(d->pid) : -1;
    return *d;
  }

  // The program that the desktop `from` started at its logout, once it has
  // said hello (-1 as its channel when it ends first). `from` has ended, so
  // that program is a child of this process now: the one the test does not
  // know yet. It writes to the standard error of `from`.
  Desktop& Successor(const Desktop& from) {
    auto* d = new Desktop;
    owned_.emplace_back(d);
    d->err = from.err;
    std::istringstream children(
        vx::testing::ReadFile("/proc/self/task/" + std::to_string(::getpid()) + "/children"));
    for (pid_t child = 0; d->pid <= 0 && children >> child;)
      if (std::none_of(live_.begin(), live_.end(), [&](const Desktop* known) { return known->pid == child; }))
        d->pid = child;
    if (d->pid <= 0) {
      ADD_FAILURE() << "the desktop started no program";
      return *d;
    }
    live_.push_back(d);
    d->channel = Accept(d->pid);
    return *d;
  }

  // The channel of the program `pid` once it has said hello; -1 when it
  // ends first.
  int Accept(pid_t pid) {
    if (auto it = early_.find(pid); it != early_.end()) {
      const int fd = it->second;
      early_.erase(it);
      return fd;
    }
    const int ends = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    int found = -1;
    while (found < 0) {
      pollfd watch[2] = {{listener_, POLLIN, 0}, {ends, POLLIN, 0}};
      if (::poll(watch, ends >= 0 ? 2 : 1, -1) < 0) break;
      if (ends >= 0 && (watch[1].revents & POLLIN) && !(watch[0].revents & POLLIN)) break;
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      const std::string hello = Line(fd);
      if (hello.rfind("hello ", 0) != 0) {
        ::close(fd);
        continue;
      }
      const pid_t from = static_cast<pid_t>(std::stol(hello.substr(6)));
      if (from == pid)
        found = fd;
      else
        early_[from] = fd;
    }
    if (ends >= 0) ::close(ends);
    return found;
  }

  static std::string Line(int fd) {
    std::string line;
    char c = 0;
    while (fd >= 0 && ::read(fd, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }
  // The desktop's next line; "" once it has ended.
  static std::string Next(const Desktop& d) { return Line(d.channel); }
  static void Say(const Desktop& d, const std::string& line) {
    const std::string text = line + "\n";
    if (d.channel < 0 || ::write(d.channel, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
      ADD_FAILURE() << "the desktop does not listen: " << line;
  }
  // True once the desktop is up at its main window; false when it ended
  // before.
  static bool Up(const Desktop& d) {
    for (std::string line = Next(d);; line = Next(d)) {
      if (line == "up") return true;
      if (line.empty()) return false;
    }
  }
  // Presses NAME in the desktop and waits until that has returned: "done",
  // or "" when the desktop ended meanwhile.
  static std::string Press(const Desktop& d, const std::string& name) {
    Say(d, "press " + name);
    return Next(d);
  }
  // Waits for the desktop's end: its exit code.
  int End(Desktop& d) {
    int status = 0;
    if (d.pid <= 0 || ::waitpid(d.pid, &status, 0) != d.pid) return -1;
    live_.erase(std::remove(live_.begin(), live_.end(), &d), live_.end());
    if (d.channel >= 0) ::close(d.channel);
    d.channel = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  // Waits for the end of a desktop that is to end before it comes up: its
  // exit code (one that came up is ended).
  int Refused(Desktop& d) {
    const bool up = Up(d);
    EXPECT_FALSE(up) << "the desktop came up";
    if (up) ::kill(d.pid, SIGKILL);
    return End(d);
  }
  // Ends an up desktop as its user would, and waits for its end.
  void Exit(Desktop& d) {
    const std::string answer = Press(d, "退出");
    EXPECT_EQ(answer, "") << "the desktop did not end";
    if (!answer.empty()) ::kill(d.pid, SIGKILL);
    EXPECT_EQ(End(d), 0) << vx::testing::ReadFile(d.err);
  }

  // Logs the up desktop `d` out as its user would and waits for its end:
  // the program its logout started, once that has said hello (one that is
  // not running, its channel -1, when `d` did not end).
  Desktop& LogOut(Desktop& d) {
    const std::string answer = Press(d, "注销");
    EXPECT_EQ(answer, "");
    if (!answer.empty()) {
      owned_.emplace_back(new Desktop);
      return *owned_.back();
    }
    EXPECT_EQ(End(d), 0);
    return Successor(d);
  }

  // The command run is refused because a program runs from the folder.
  void ExpectRefused(const RunResult& r, const std::string& where = "") {
    EXPECT_EQ(r.code, 1) << where;
    EXPECT_NE(r.err.find(kProgramRuns + folder_), std::string::npos) << r.err;
  }

  // Every file of the folder with its bytes (the embedded database by its
  // rows of accounts and of the system's own table, which the commands
  // write).
  std::map<std::string, std::string> Holds() {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder_)) {
      const std::string name = fs::relative(e.path(), folder_).string();
      if (name.starts_with("data/his.db")) continue;
      out[name] = e.is_regular_file() ? vx::testing::ReadFile(e.path().string()) : "folder";
    }
    vx::DatabaseRef db;
    if (!vx::OpenDatabase(db, "DRIVER={SQLite3};Database=" + folder_ + "/data/his.db;NoCreat=1;")) {
      ADD_FAILURE() << "the database does not open";
      return out;
    }
    for (const char* table : {"system_password", "system_info"}) {
      vx::QueryResult rows =
          vx::test::Reached(vx::RunQuery(db, std::string("select * from ") + table + " order by [ID]"));
      for (size_t r = 0; r < rows.rowCount(); ++r)
        for (const vx::FieldValue& field : rows.row(r)) out[table] += field.value_or("(null)") + "|";
    }
    vx::CloseDatabase(db);
    return out;
  }

  void ExpectHolds(const std::map<std::string, std::string>& before) {
    const std::map<std::string, std::string> after = Holds();
    for (const auto& [name, what] : before)
      if (!after.count(name) || after.at(name) != what) ADD_FAILURE() << name << " changed";
    for (const auto& [name, what] : after)
      if (!before.count(name)) ADD_FAILURE() << name << " is new";
  }

  // Every file under lib/ opens under the secret the folder stores, and a
  // desktop signs in and comes up.
  void ExpectUsable() {
    const std::string secret = vx::ReadSetting(folder_ + "/sysset.ini", "security", "datafile_password",
                                               vx::kDefaultDataFilePassword);
    for (const auto& e : fs::directory_iterator(folder_ + "/lib")) {
      std::vector<vx::DataValue> values;
      vx::RecordTableContent table;
      const std::string path = e.path().string();
      EXPECT_TRUE(vx::ReadAnyProtectedValues(path, secret, values) == vx::DataFileStatus::Ok ||
                  vx::ReadRecordTable(path, secret, table) == vx::DataFileStatus::Ok ||
                  vx::ReadRecordTable(path, std::nullopt, table) == vx::DataFileStatus::Ok)
          << path << " does not open";
    }
    Desktop& d = Start();
    ASSERT_TRUE(Up(d)) << vx::testing::ReadFile(d.err);
    Exit(d);
  }

  vx::testing::TempDir tmp_{"vx_one_writer"};
  std::string bin_ = tmp_.file("bin"), tool_, cutShort_, folder_ = tmp_.file("his"), login_ = tmp_.file("login"),
                                runtime_ = tmp_.file("runtime"), socket_ = tmp_.file("drive.sock");
  int listener_ = -1;
  std::vector<std::unique_ptr<Desktop>> owned_;
  std::vector<Desktop*> live_;
  std::map<pid_t, int> early_;  // channels of programs that said hello before the test asked for them
};

// While a desktop runs from the folder, every command that writes it is
// refused, says why and changes nothing; the desktop goes on, saves a
// setting and logs out, and the program it starts comes up.
TEST_F(OneWriter, WhileADesktopRunsEveryWritingCommandIsRefused) {
  Desktop& d = Start();
  ASSERT_TRUE(Up(d)) << vx::testing::ReadFile(d.err);
  const std::map<std::string, std::string> before = Holds();
  const std::vector<std::vector<std::string>> commands = {
      {"init", folder_, "--force"},
      {"reseal", folder_, "--new-key"},
      {"reseal", folder_},
      {"set-user", folder_, "admin", "管理员"},
      {"add-user", folder_, "lisi", "护士"},
      {"schema", folder_},
      {"sql", folder_, "select 1"},
      {"sql", folder_, "insert into system_info ([项目],[项目值]) values ('intruder','x')"}};
  for (const auto& args : commands) {
    SCOPED_TRACE(args[0] + " " + args.back());
    ExpectRefused(Run(args));
    ExpectHolds(before);
  }
  // So is the demo's refresh of the program and its modules from a build.
  const RunResult refresh = vx::testing::RunProgram(
      {std::string(std::getenv("VX_SOURCE_DIR")) + "/scripts/refresh-deliverables", bin_, folder_});
  ExpectRefused(refresh);
  ExpectHolds(before);
  // The desktop goes on from its own folder: it saves the left panel's page
  // there and logs out.
  EXPECT_EQ(Press(d, "管理_超级按钮"), "done");
  EXPECT_EQ(vx::ReadSetting(folder_ + "/systeminfo.ini", "mainosi", "num_x"), "B");
  Desktop& next = LogOut(d);
  ASSERT_TRUE(Up(next)) << vx::testing::ReadFile(d.err);
  Exit(next);
  // The folder is the operator's once no program runs from it.
  EXPECT_EQ(Run({"sql", folder_, "select count([ID]) from system_info where [项目]='intruder'"}).out, "0\n");
  ExpectUsable();
}

// The program keeps the folder it started from: its file moved away (as a
// set-up moves the deliverables it replaces) once it holds the folder, the
// login module it loads afterwards still signs in there, and the program
// saves into that folder.
TEST_F(OneWriter, TheProgramKeepsTheFolderItStartedFrom) {
  Desktop& d = Start({"VX_HOLD_AT_LOCK=2"});  // the folder's lock taken, the single-instance lock and login next
  ASSERT_EQ(Next(d), "held lock 2") << vx::testing::ReadFile(d.err);
  fs::create_directory(folder_ + "/moved");
  fs::rename(folder_ + "/vx_his", folder_ + "/moved/vx_his");
  Say(d, "go");
  ASSERT_TRUE(Up(d)) << vx::testing::ReadFile(d.err);
  EXPECT_EQ(Press(d, "管理_超级按钮"), "done");
  EXPECT_EQ(vx::ReadSetting(folder_ + "/systeminfo.ini", "mainosi", "num_x"), "B");
  EXPECT_FALSE(fs::exists(folder_ + "/moved/systeminfo.ini"));
  fs::rename(folder_ + "/moved/vx_his", folder_ + "/vx_his");
  Exit(d);
}

// A desktop started while a command works on the folder says so and ends
// without writing anything; the command then ends as it would have.
TEST_F(OneWriter, ADesktopStartedWhileACommandWorksSaysSoAndWritesNothing) {
  struct Held {
    std::vector<std::string> args;
    const char* renameTo;  // held before this rename ("" every one), or just after the lock (nullptr)
    int nth;
  };
  const Held held[] = {
      {{"reseal", folder_, "--new-key"}, "", 1},
      {{"reseal", folder_, "--new-key"}, "sysset.ini", 2},
      {{"init", folder_, "--force"}, "", 1},
      {{"set-user", folder_, "admin", "管理员"}, nullptr, 1},
      {{"sql", folder_, "select 1"}, nullptr, 1},
  };
  for (const Held& h : held) {
    SCOPED_TRACE(h.args[0] + " " + h.args.back() + " held at " + (h.renameTo ? h.renameTo : "its lock"));
    HeldCommand command(h.args, h.renameTo ? h.renameTo : "", h.nth, cutShort_);
    ASSERT_TRUE(command.held());
    const std::map<std::string, std::string> before = Holds();
    Desktop& d = Start();
    EXPECT_EQ(Refused(d), 1);
    EXPECT_NE(vx::testing::ReadFile(d.err).find(kMaintained), std::string::npos) << vx::testing::ReadFile(d.err);
    ExpectHolds(before);
    const RunResult r = command.finish();
    EXPECT_EQ(r.code, 0) << r.err;
    ExpectUsable();
  }
}

// A desktop in the middle of writing one of the folder's files at its first
// start (the new file made beside the old, not yet locked nor in place): the
// setting of its beginner's wizard against a re-seal under a new key, the
// cache of its button pictures under lib/ against a command that would clear
// files left by writes that never ended.
TEST_F(OneWriter, ACommandNeverMeetsAFileADesktopIsWriting) {
  struct Case {
    const char* file;
    std::vector<std::string> command;
  };
  const Case cases[] = {
      {"sysset.ini", {"reseal", folder_, "--new-key"}},
      {"vxerpbutim.dat", {"sql", folder_, "select 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // The first start on this workstation.
    vx::IniWrite(folder_ + "/sysset.ini", "vextoraset", "nostepwin", "");
    for (const char* cache : {"vxerpbutim.dat", "vxliubutim.dat"}) fs::remove(folder_ + "/lib/" + cache);
    Desktop& d = Start({std::string("VX_HOLD_WRITING=") + c.file});
    const std::string held = Next(d);
    ASSERT_EQ(held.rfind("held ", 0), 0u) << held << vx::testing::ReadFile(d.err);
    const std::string writing = held.substr(5);
    ExpectRefused(Run(c.command));
    EXPECT_TRUE(fs::exists(writing)) << writing;
    Say(d, "go");
    ASSERT_TRUE(Up(d)) << vx::testing::ReadFile(d.err);
    EXPECT_EQ(vx::ReadSetting(folder_ + "/sysset.ini", "vextoraset", "nostepwin"), "Y");
    Exit(d);
    ExpectUsable();
  }
}

// Logout hands the program's locks to the program it starts: after the old
// one has ended and before the new one has taken a lock of its own, no
// command works on the folder and no second session starts. A logout whose
// program cannot be started keeps both.
TEST_F(OneWriter, ALogoutLeavesNoMomentForACommandOrASecondSession) {
  Desktop& d = Start();
  ASSERT_TRUE(Up(d)) << vx::testing::ReadFile(d.err);
  Say(d, "setenv VX_HOLD_AT_LOCK 1");
  ASSERT_EQ(Next(d), "done");
  Desktop& next = LogOut(d);
  ASSERT_EQ(Next(next), "held lock 1");

  const std::map<std::string, std::string> before = Holds();
  for (const std::vector<std::string>& args : {std::vector<std::string>{"set-user", folder_, "admin", "管理员"},
                                               {"reseal", folder_, "--new-key"}})
    ExpectRefused(Run(args), args[0]);
  ExpectHolds(before);
  Desktop& second = Start();
  EXPECT_EQ(Refused(second), 0);
  EXPECT_NE(vx::testing::ReadFile(second.err).find("本程序已经运行！"), std::string::npos);

  Say(next, "go");
  ASSERT_TRUE(Up(next)) << vx::testing::ReadFile(d.err);
  // Its program file no longer executable, the next logout starts nothing:
  // this program runs on and keeps both locks.
  const std::string program = folder_ + "/vx_his";
  ASSERT_EQ(::chmod(program.c_str(), 0600), 0);
  EXPECT_EQ(Press(next, "注销"), "done");
  ASSERT_EQ(::chmod(program.c_str(), 0700), 0);
  EXPECT_NE(vx::testing::ReadFile(d.err).find("无法重新启动程序，请手动启动！"), std::string::npos);
  ExpectRefused(Run({"set-user", folder_, "admin", "管理员"}));
  Desktop& third = Start();
  EXPECT_EQ(Refused(third), 0);
  Exit(next);
  ExpectUsable();
}

// A desktop whose program file `init --force` moves aside or replaces after
// the desktop started and before it took the folder's lock finds itself in
// the folder the command moved the file to (which the command holds), in a
// folder that is gone, or beside a program file that is no longer its own:
// each time it says so and ends without writing, and init succeeds.
TEST_F(OneWriter, ADesktopWhoseProgramFileInitMovesBeforeItsLockDoesNotRun) {
  struct Case {
    const char* desktopHeld;  // before its main() (its folder not known yet), or at its first lock
    int initHeldAt;           // the Nth rename onto a name ending in vx_his; 0: init runs to its end
  };
  const Case cases[] = {
      // The old program file aside in the staging folder, the new one not in
      // place yet.
      {"VX_HOLD_BEFORE_MAIN=1", 2},
      // The staging folder gone, with the old program file.
      {"VX_HOLD_BEFORE_MAIN=1", 0},
      // The folder known, its program file replaced.
      {"VX_HOLD_AT_LOCK=1", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.desktopHeld) + ", init held at rename " + std::to_string(c.initHeldAt));
    Desktop& d = Start({c.desktopHeld});
    const std::string held = Next(d);
    ASSERT_EQ(held.rfind("held ", 0), 0u) << held << vx::testing::ReadFile(d.err);
    std::optional<HeldCommand> init;
    if (c.initHeldAt > 0) {
      init.emplace(std::vector<std::string>{"init", folder_, "--force"}, "vx_his", c.initHeldAt, cutShort_);
      ASSERT_TRUE(init->held());
    } else {
      const RunResult r = Run({"init", folder_, "--force"});
      ASSERT_EQ(r.code, 0) << r.err;
    }
    const std::map<std::string, std::string> before = Holds();
    Say(d, "go");
    EXPECT_EQ(Refused(d), 1);
    EXPECT_NE(vx::testing::ReadFile(d.err).find(kMaintained), std::string::npos) << vx::testing::ReadFile(d.err);
    ExpectHolds(before);
    if (init) {
      const RunResult r = init->finish();
      EXPECT_EQ(r.code, 0) << r.err;
    }
    ExpectUsable();
  }
}

// An init cut short once it had moved the program file aside leaves a
// desktop started from that file just before to run from where the file
// went. The next command leaves that folder to it: it says so and changes
// nothing until the desktop has ended, then finishes the set-up.
TEST_F(OneWriter, ACommandLeavesADesktopTheFolderACutShortInitMovedItsFileTo) {
  // Held again once it holds the folder it found itself in.
  Desktop& d = Start({"VX_HOLD_BEFORE_MAIN=1", "VX_HOLD_AT_LOCK=2"});
  ASSERT_EQ(Next(d), "held before main") << vx::testing::ReadFile(d.err);
  ASSERT_EQ(vx::testing::CutShort({"init", folder_, "--force"}, "vx_his", 2, cutShort_), 137);
  Say(d, "go");
  ASSERT_EQ(Next(d), "held lock 2") << vx::testing::ReadFile(d.err);
  const std::map<std::string, std::string> before = Holds();
  RunResult r = Run({"sql", folder_, "select 1"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find(kProgramRuns + folder_ + "/.vxsetup-new-"), std::string::npos) << r.err;
  ExpectHolds(before);
  ::kill(d.pid, SIGKILL);
  End(d);
  r = Run({"sql", folder_, "select 1"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("is finished"), std::string::npos) << r.err;
  ExpectUsable();
}

// A program that a desktop started at a logout starts to open a file (the
// help viewer) receives nothing of it: no descriptor of the locks handed
// to it, and neither its folder nor the count of handed locks in its
// environment.
TEST_F(OneWriter, AProgramTheDesktopStartsReceivesNoneOfItsLocksNorItsFolder) {
  // The desktop's opener records what it is to open, the files its
  // descriptors are open on and its environment.
  const std::string openers = tmp_.file("openers"), record = tmp_.file("opened");
  fs::create_directory(openers);
  vx::testing::WriteFile(openers + "/xdg-open",
                         "#!/bin/sh\n{ echo \"$1\"; for fd in /proc/$$/fd/*; do echo \"fd $(readlink \"$fd\")\"; "
                         "done; env; } > '" + record + "'\n");
  fs::permissions(openers + "/xdg-open", fs::perms::owner_all);
  const std::string path = std::getenv("PATH");
  ::setenv("PATH", (openers + ":" + path).c_str(), 1);
  Desktop& d = Start();
  ::setenv("PATH", path.c_str(), 1);
  ASSERT_TRUE(Up(d)) << vx::testing::ReadFile(d.err);
  Desktop& next = LogOut(d);
  ASSERT_TRUE(Up(next)) << vx::testing::ReadFile(d.err);

  const std::string opened = Press(next, "系统帮助");
  ASSERT_EQ(opened.rfind("opened ", 0), 0u) << opened << vx::testing::ReadFile(d.err);
  EXPECT_EQ(Next(next), "done");
  // The opener is this process's child: its starter has ended.
  const pid_t opener = static_cast<pid_t>(std::stol(opened.substr(7)));
  int status = 0;
  ASSERT_EQ(::waitpid(opener, &status, 0), opener);
  const std::string seen = vx::testing::ReadFile(record);
  ASSERT_NE(seen.find("/help/helpme.htm"), std::string::npos) << seen;
  EXPECT_EQ(seen.find("fd " + folder_ + "\n"), std::string::npos) << seen;
  EXPECT_EQ(seen.find("fd " + runtime_ + "/KtVextora.lock\n"), std::string::npos) << seen;
  EXPECT_EQ(seen.find("=" + folder_), std::string::npos) << seen;
  EXPECT_EQ(seen.find("VX_HANDED_OVER="), std::string::npos) << seen;
  Exit(next);
}

// A desktop on a folder that cannot be locked (a file system without locks)
// hands only its single-instance lock to the program its logout starts:
// that program takes it as its single-instance lock, never as the folder's,
// comes up and holds the folder.
TEST_F(OneWriter, ALogoutWithoutTheFolderLockHandsOverTheSingleInstanceLockAlone) {
  Desktop& d = Start({"VX_NO_FOLDER_LOCKS=1"});
  ASSERT_TRUE(Up(d)) << vx::testing::ReadFile(d.err);
  EXPECT_NE(vx::testing::ReadFile(d.err).find("starting without its lock"), std::string::npos);
  Say(d, "setenv VX_NO_FOLDER_LOCKS");  // the program it starts has locks
  ASSERT_EQ(Next(d), "done");
  Desktop& next = LogOut(d);
  ASSERT_TRUE(Up(next)) << vx::testing::ReadFile(d.err);
  ExpectRefused(Run({"sql", folder_, "select 1"}));
  Exit(next);
}

// The program a logout starts takes its single-instance lock where its own
// runtime folder says; one handed to it that it does not take as its own
// is let go once it holds its locks.
TEST_F(OneWriter, ALockHandedOverThatTheNextProgramDoesNotTakeIsLetGo) {
  Desktop& d = Start();
  ASSERT_TRUE(Up(d)) << vx::testing::ReadFile(d.err);
  const std::string elsewhere = tmp_.file("runtime2");
  fs::create_directory(elsewhere);
  fs::permissions(elsewhere, fs::perms::owner_all);
  Say(d, "setenv XDG_RUNTIME_DIR " + elsewhere);
  ASSERT_EQ(Next(d), "done");
  Desktop& next = LogOut(d);
  ASSERT_TRUE(Up(next)) << vx::testing::ReadFile(d.err);
  const int handed = ::open((runtime_ + "/KtVextora.lock").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(handed, 0);
  EXPECT_EQ(::flock(handed, LOCK_EX | LOCK_NB), 0) << "the lock handed over is still held";
  ::close(handed);
  Exit(next);
}

}  // namespace
