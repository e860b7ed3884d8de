// The program itself, run as a process on a prepared program folder with the
// scripted login: a refused login ends silently and leaves the lock free, a
// second start while the program runs says so before its login and changes
// nothing of the running session, and a good start shows the main
// window (saved as a picture once the start-up has finished) and ends 0.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "desktop/single_instance.h"
#include "platform/odbc/odbc_result.h"
#include "platform/os/ini_file.h"
#include "shared/local_files.h"
#include "shared/sql_operations.h"
#include "tests/desktop/test_program_folder.h"
#include "tests/support/answer_matchers.h"

namespace fs = std::filesystem;

namespace {

struct ProgramResult {
  int code = -1;
  std::string err;
};

class ProgramRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.WriteSystemInfo("显示名", "副标题");
    folder.WriteImages();
    folder.WriteConnection();
    vx::test::AddAccount(folder, "admin", "demo-admin", "管理员");
    folder.Exec("insert into system_info ([项目],[项目值]) values ('企业名称','示范医院')");
    vx::IniWrite(folder.file("sysset.ini"), "vextoraset", "nostepwin", "Y");
    folder.CopyModule("vx_his");
    folder.CopyModule("passgate.so");
    runtime = folder.file("runtime");
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
  }

  ProgramResult Start(const std::string& login, const std::string& password, const std::string& extra = "") {
    return StartIn(folder.path(), login, password, extra);
  }

  // Runs the program of `programFolder` with the scripted login.
  ProgramResult StartIn(const std::string& programFolder, const std::string& login, const std::string& password,
                        const std::string& extra = "") {
    const std::string loginFile = folder.file("login.txt");
    if (!fs::is_fifo(loginFile)) {
      std::ofstream(loginFile) << login << "\n" << password << "\n";
      ::chmod(loginFile.c_str(), 0600);
    }
    const std::string errFile = folder.file("stderr.txt");
    const std::string command = "cd / && env VX_LOGIN_FILE='" + loginFile +
                                "' VX_MESSAGES=stderr XDG_RUNTIME_DIR='" + runtime + "' " + extra +
                                " timeout 60 '" + programFolder + "/vx_his' 2>'" + errFile + "'";
    const int status = std::system(command.c_str());
    ProgramResult run;
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(errFile);
    run.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
  }

  std::string LockPath() const { return runtime + "/KtVextora.lock"; }

  // Starts the program of the folder in the background, signed in by its own
  // login file, and waits until its start-up is through (the lock held, the
  // account online); its process id, or -1.
  pid_t StartRunning(const std::string& login, const std::string& password) {
    const std::string loginFile = folder.file("running-login.txt");
    std::ofstream(loginFile) << login << "\n" << password << "\n";
    ::chmod(loginFile.c_str(), 0600);
    const std::string command = "cd / && exec env VX_LOGIN_FILE='" + loginFile +
                                "' VX_MESSAGES=stderr QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR='" + runtime +
                                "' '" + folder.path() + "/vx_his' 2>'" + folder.file("running-stderr.txt") + "'";
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    for (int i = 0; pid > 0 && i < 600; ++i) {
      if (vx::AcquireInstanceLock(LockPath(), &probe_) == vx::InstanceLock::Taken) {
        ::close(probe_);  // not held yet: let go at once
      } else if (vx::SelectField(folder.db(), "system_user_zt", "是否在线",
                                 "[帐号]='" + login + "'") == "Y") {
        return pid;
      }
      ::usleep(100000);
    }
    StopRunning(pid);
    return -1;
  }

  static void StopRunning(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
  }

  // Every row of every table of the folder's database, as text.
  std::string Rows() {
    std::string all;
    vx::QueryResult tables = vx::test::Reached(
        vx::RunQuery(folder.db(), "select name from sqlite_master where type='table' order by name"));
    std::vector<std::string> names;
    for (tables.moveFirst(); !tables.atEnd(); tables.moveNext()) names.push_back(tables.text(size_t{0}));
    for (const std::string& table : names) {
      vx::QueryResult rows = vx::test::Reached(vx::RunQuery(folder.db(), "select * from " + table));
      all += table + ":";
      for (size_t r = 0; r < rows.rowCount(); ++r) {
        for (const vx::FieldValue& field : rows.row(r)) all += field.value_or("(null)") + "|";
        all += ";";
      }
      all += "\n";
    }
    return all;
  }

  static std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  int probe_ = -1;

  vx::test::TestProgramFolder folder{"program_run"};
  std::string runtime;
};

TEST_F(ProgramRunTest, RefusedLoginEndsSilentlyAndLeavesTheLockFree) {
  const ProgramResult run = Start("admin", "wrong");
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.err.find("message"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(folder.file("lib/userinfo.dat")));
  // The lock went with the process: the next start passes the check.
  EXPECT_EQ(vx::AcquireInstanceLock(LockPath()), vx::InstanceLock::Taken);
}

TEST_F(ProgramRunTest, MissingSystemFileEndsBeforeTheLogin) {
  fs::remove(folder.file("lib/systeminfo.dat"));
  const ProgramResult run = Start("admin", "demo-admin");
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("message [错误] 系统关键文件错误，请与技术人员联系！错误代码：SYSTEMO"),
            std::string::npos)
      << run.err;
  EXPECT_FALSE(fs::exists(folder.file("lib/userinfo.dat")));  // the login never ran
  EXPECT_FALSE(fs::exists(LockPath()));
}

// Local files that cannot be read end the program at once with an error; a
// pipe in place of one is never waited on.
TEST_F(ProgramRunTest, UnreadableLocalFilesFailClosed) {
  struct Case {
    const char* what;
    std::function<void()> make;
    int code;
    const char* err;
  } cases[] = {
      {"sysset.ini is a pipe",
       [&] {
         fs::remove(folder.file("sysset.ini"));
         ASSERT_EQ(::mkfifo(folder.file("sysset.ini").c_str(), 0600), 0);
       },
       1, "message [错误] 系统设置文件错误，请与技术人员联系！文件：sysset.ini"},
      {"the login file is a pipe",
       [&] {
         fs::remove(folder.file("sysset.ini"));
         fs::remove(folder.file("login.txt"));
         ASSERT_EQ(::mkfifo(folder.file("login.txt").c_str(), 0600), 0);
       },
       0, "scripted login refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    const ProgramResult run = Start("admin", "demo-admin");
    EXPECT_EQ(run.code, c.code);
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(folder.file("lib/userinfo.dat")));
  }
}

// A deleted embedded database is the failed connection of every start, with
// its message and code 1; it is never made again, empty.
TEST_F(ProgramRunTest, MissingEmbeddedDatabaseIsAFailedConnection) {
  const char* bin = std::getenv("VX_BIN_DIR");
  ASSERT_NE(bin, nullptr);
  const std::string demo = folder.file("demo");
  ASSERT_EQ(std::system(("'" + std::string(bin) + "/vxsetup' init '" + demo + "' --demo >/dev/null").c_str()), 0);
  ASSERT_TRUE(fs::remove(demo + "/data/his.db"));
  const ProgramResult run = StartIn(demo, "admin", "vxdemo");
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("连接数据库服务器失败，请与管理员联系！main"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(demo + "/data/his.db"));
}

// Two processes on one workstation: the clerk's session runs; a second start
// signing in as the administrator is refused before its login, so the
// clerk's session keeps its user file, its connection file and every row.
TEST_F(ProgramRunTest, ASecondStartIsRefusedBeforeItsLoginAndChangesNothing) {
  vx::test::AddAccount(folder, "clerk", "demo-clerk", "住院收费员");
  const pid_t running = StartRunning("clerk", "demo-clerk");
  ASSERT_GT(running, 0) << Bytes(folder.file("running-stderr.txt"));
  const std::string userFile = Bytes(folder.file("lib/userinfo.dat"));
  const std::string connectionFile = Bytes(folder.file("lib/Connect.dat"));
  const auto userFileTime = fs::last_write_time(folder.file("lib/userinfo.dat"));
  const auto connectionFileTime = fs::last_write_time(folder.file("lib/Connect.dat"));
  const std::string rows = Rows();
  EXPECT_EQ(vx::ReadUserInfoFile(), "clerk");

  const ProgramResult second = Start("admin", "demo-admin");
  EXPECT_EQ(second.code, 0);
  EXPECT_NE(second.err.find("message [提示] 本程序已经运行！"), std::string::npos) << second.err;

  EXPECT_EQ(vx::ReadUserInfoFile(), "clerk");
  EXPECT_EQ(Bytes(folder.file("lib/userinfo.dat")), userFile);
  EXPECT_EQ(fs::last_write_time(folder.file("lib/userinfo.dat")), userFileTime);
  EXPECT_EQ(Bytes(folder.file("lib/Connect.dat")), connectionFile);
  EXPECT_EQ(fs::last_write_time(folder.file("lib/Connect.dat")), connectionFileTime);
  EXPECT_FALSE(fs::exists(folder.file("lib/errorlog.dat")));
  EXPECT_EQ(Rows(), rows);
  // The running session is still there, holding the lock.
  EXPECT_EQ(::kill(running, 0), 0);
  EXPECT_EQ(vx::AcquireInstanceLock(LockPath()), vx::InstanceLock::HeldByOther);
  StopRunning(running);
}

// A wrong password in the second start changes nothing either: it is
// refused before the login dialog would have said so.
TEST_F(ProgramRunTest, TheSecondStartIsRefusedWhateverItsLogin) {
  ASSERT_EQ(vx::AcquireInstanceLock(LockPath()), vx::InstanceLock::Taken);  // "the first instance"
  const ProgramResult run = Start("admin", "wrong");
  EXPECT_EQ(run.code, 0);
  EXPECT_NE(run.err.find("message [提示] 本程序已经运行！"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("login refused"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(folder.file("lib/userinfo.dat")));
}

TEST_F(ProgramRunTest, GoodStartShowsTheMainWindow) {
  const std::string picture = folder.file("shot.png");
  const ProgramResult run = Start("admin", "demo-admin", "QT_QPA_PLATFORM=offscreen VX_SCREENSHOT='" + picture + "'");
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_GT(fs::file_size(picture), 1000u);
  EXPECT_TRUE(fs::exists(LockPath()));
  EXPECT_EQ(vx::AcquireInstanceLock(LockPath()), vx::InstanceLock::Taken);  // released with the process
}

// With reminders due, the reminder pop-up opens over the painted main window
// and waits for whoever sees it; the picture is taken only once it has been
// dismissed, as a user would, and the start-up has finished.
TEST_F(ProgramRunTest, ThePictureIsTakenOnceTheStartupHasFinished) {
  folder.CopyModule("alertpop.so", std::getenv("VX_FIXTURE_MODULE_DIR"));
  folder.Exec("insert into list_tx ([提醒编号],[提醒标题],[提醒日期]) values ('1','甲','2000-1-1'),('2','乙','2000-1-1')");
  folder.Exec("insert into list_tx_js ([提醒编号],[提醒用户],[接收状态]) values ('1','admin',''),('2','admin','')");
  const std::string picture = folder.file("shot.png"), calls = folder.file("calls.log");
  const ProgramResult run = Start("admin", "demo-admin",
                                  "QT_QPA_PLATFORM=offscreen VX_SCREENSHOT='" + picture + "' VX_FIXTURE_LOG='" +
                                      calls + "' VX_FIXTURE_SHOWN=1 VX_FIXTURE_WAIT=1");
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_GT(fs::file_size(picture), 1000u);
  std::ifstream in(calls);
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(log, "popup|1|on screen\npopup closed\n");
}

}  // namespace
