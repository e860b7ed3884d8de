// The start-up's order and the settings it reads: the lock before the login
// and the window, the single-instance lock (kept by a logout whose program
// cannot start), the wizard setting, the stored console page, the reminder
// statement and the caption rule.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "desktop/exit_and_logout.h"
#include "desktop/main_window_texts.h"
#include "desktop/single_instance.h"
#include "desktop/startup.h"
#include "desktop/startup_settings.h"
#include "platform/os/ini_file.h"
#include "platform/ui/message_port.h"
#include "shared/settings.h"
#include "tests/desktop/test_program_folder.h"
#include "tests/support/stderr_message_port.h"

namespace {

// Records the order in which RunStartup calls its three steps; the login step returns loginResult,
// and RunStartup's own result is written to *result.
std::string RunOrder(int loginResult, int* result) {
  std::string order;
  vx::StartupSteps steps{[&] { order += "lock "; },
                         [&] { order += "login "; return loginResult; },
                         [&] { order += "window "; }};
  *result = vx::RunStartup(steps);
  return order;
}

// The check for a running program comes before the login writes anything;
// a refused login opens no window.
TEST(Startup, TheLockComesBeforeTheLoginAndARefusedLoginOpensNoWindow) {
  int result = -1;
  // A login that returns 0 stops the start before the window, and RunStartup passes the 0 on.
  EXPECT_EQ(RunOrder(0, &result), "lock login ");
  EXPECT_EQ(result, 0);
  // A login that returns 1 opens the window, and RunStartup returns that 1.
  EXPECT_EQ(RunOrder(1, &result), "lock login window ");
  EXPECT_EQ(result, 1);
}

TEST(Startup, MissingLoginModuleCountsAsRefused) {
  // With no login library in the folder, CallLoginModule must name the missing file on stderr and
  // return 0, as a refused login does.
  vx::test::TestProgramFolder folder("no_passgate");  // holds no passgate.so
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(vx::CallLoginModule(), 0);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("passgate.so"), std::string::npos);
  // Exactly one line is written to stderr.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
}

TEST(SingleInstance, TheLockIsHeldOnceAndOnlyOnTheUsersOwnPlainFile) {
  const std::string path = ::testing::TempDir() + "KtVextora-test.lock";
  // A lock file left by an earlier run is removed, so the first take starts on a fresh path.
  std::remove(path.c_str());
  EXPECT_EQ(vx::AcquireInstanceLock(path), vx::InstanceLock::Taken);
  // a second taker fails while the first lives
  EXPECT_EQ(vx::AcquireInstanceLock(path), vx::InstanceLock::HeldByOther);

  const std::string link = ::testing::TempDir() + "KtVextora-link.lock";
  std::remove(link.c_str());
  // A symbolic link to the held lock file counts as Unavailable rather than as held, and so does a
  // path whose folder does not exist.
  ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0);
  EXPECT_EQ(vx::AcquireInstanceLock(link), vx::InstanceLock::Unavailable);
  EXPECT_EQ(vx::AcquireInstanceLock("/no/such/folder/KtVextora.lock"), vx::InstanceLock::Unavailable);
  std::remove(link.c_str());
}

TEST(SingleInstance, LockPathIsNamedAfterTheEventInTheRuntimeFolder) {
  ::setenv("XDG_RUNTIME_DIR", ::testing::TempDir().c_str(), 1);
  // With a usable XDG_RUNTIME_DIR, the lock file lies directly inside it.
  EXPECT_EQ(std::filesystem::path(vx::SingleInstanceLockPath()).filename(), "KtVextora.lock");
  ::setenv("XDG_RUNTIME_DIR", "/no/such/folder", 1);
  // When XDG_RUNTIME_DIR names a missing folder, the path falls back to a per-user folder under
  // /tmp named after the uid.
  const std::string folder = "/tmp/vx-" + std::to_string(::getuid());
  EXPECT_EQ(vx::SingleInstanceLockPath(), folder + "/KtVextora.lock");
  struct stat st {};
  ASSERT_EQ(::lstat(folder.c_str(), &st), 0);  // made private on first use
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // No group or other permission bits may be set on the fallback folder.
  EXPECT_EQ(st.st_mode & 077, 0u);
}


TEST(SingleInstanceDeathTest, SecondInstanceSaysSoAndEnds) {
  ::setenv("XDG_RUNTIME_DIR", ::testing::TempDir().c_str(), 1);
  std::remove(vx::SingleInstanceLockPath().c_str());
  // The lock is taken before EXPECT_EXIT, so the code run inside it finds the lock already held.
  ASSERT_EQ(vx::AcquireInstanceLock(vx::SingleInstanceLockPath()), vx::InstanceLock::Taken);
  // EnsureSingleInstance must end the program with code 0 after writing the notice to stderr;
  // reaching std::exit(3) would fail the expectation.
  EXPECT_EXIT(
      {
        vx::testing::StderrMessagePort port;
        vx::SetMessagePort(&port);
        vx::EnsureSingleInstance();
        std::exit(3);
      },
      ::testing::ExitedWithCode(0), "\\[提示\\] 本程序已经运行！");
}

// Logout hands the lock to the program it starts (see the one-writer test
// for the hand-over itself); when that program cannot be started, this one
// keeps the lock and says so.
TEST(SingleInstance, ALogoutWhoseProgramCannotStartKeepsTheLock) {
  const std::string runtime = ::testing::TempDir() + "logout_lock";
  std::filesystem::create_directories(runtime);
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  const std::string path = vx::SingleInstanceLockPath();
  std::remove(path.c_str());
  // This process takes the lock, as the HeldByOther check that follows confirms.
  vx::EnsureSingleInstance();
  EXPECT_EQ(vx::AcquireInstanceLock(path), vx::InstanceLock::HeldByOther);

  vx::ScriptedMessagePort port;
  vx::ScopedMessagePort scoped{port};
  // The scripted port answers true to the first prompt, so the logout goes ahead and fails only
  // when it starts the program, which does not exist.
  port.answers = {true};
  vx::Logout({runtime + "/no-such-program"});
  ASSERT_EQ(port.entries.size(), 2u);
  EXPECT_EQ(port.entries[1].text, "无法重新启动程序，请手动启动！");
  EXPECT_EQ(vx::AcquireInstanceLock(path), vx::InstanceLock::HeldByOther);  // still ours
}

TEST(StartupSettings, WizardSettingTable) {
  vx::test::TestProgramFolder folder("nostepwin");
  const std::string ini = folder.file("sysset.ini");
  // Each case gives the stored value, whether the wizard runs and the value stored afterwards: a
  // missing, empty or unknown value runs the wizard and is replaced by Y; Y skips it; N runs it
  // and stays N.
  struct Case {
    const char* stored;  // nullptr: key missing
    bool runs;
    const char* storedAfter;
  } cases[] = {{nullptr, true, "Y"}, {"", true, "Y"}, {"x", true, "Y"}, {"Y", false, "Y"},
               {"N", true, "N"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "(missing)");
    std::filesystem::remove(ini);
    if (c.stored) vx::IniWrite(ini, "vextoraset", "nostepwin", c.stored);
    EXPECT_EQ(vx::WizardRunsAtStart(), c.runs);
    EXPECT_EQ(vx::ReadSetting(ini, "vextoraset", "nostepwin", "(missing)"), c.storedAfter);
    // The next start follows the stored value.
    EXPECT_EQ(vx::WizardRunsAtStart(), std::string(c.storedAfter) == "N");
  }
}

TEST(StartupSettings, ReminderRowsComeFromTheIniFile) {
  vx::test::TestProgramFolder folder("txs");
  const std::string ini = folder.file("systeminfo.ini");
  // With no txs key written, the row count text defaults to "10".
  EXPECT_EQ(vx::ReminderRowsText(), "10");
  vx::IniWrite(ini, "erpvexto", "txs", "5");
  EXPECT_EQ(vx::ReminderRowsText(), "5");
}

TEST(StartupSettings, ReminderStatementTakesOnlyAWholeCount) {
  const std::string head =
      "select list_tx.* from list_tx,list_tx_js where list_tx.[提醒编号]=list_tx_js.[提醒编号] "
      "and list_tx_js.[提醒用户]='张三' and list_tx_js.[接收状态] <> 'Y' order by list_tx.[ID]";
  // A whole count, even with spaces around it, becomes "limit N offset 0" appended to the
  // statement.
  EXPECT_EQ(vx::ReminderListStatement("张三", "10"), head + " limit 10 offset 0");
  EXPECT_EQ(vx::ReminderListStatement("张三", " 5 "), head + " limit 5 offset 0");
  // Anything else, such as empty text, negatives, fractions, trailing text or extra clauses,
  // leaves the statement with no limit at all.
  for (const char* bad : {"", "-1", "1.5", "5x", "1; delete from list_tx", "1 offset 9"})
    EXPECT_EQ(vx::ReminderListStatement("张三", bad), head) << bad;
  // A quote in the login is doubled inside the string literal.
  EXPECT_NE(vx::ReminderListStatement("o'neil", "1").find("='o''neil'"), std::string::npos);
}

TEST(MainWindowTexts, CaptionAndLabelRule) {
  std::map<std::string, std::string> items{
      {"企业名称", "示范医院"}, {"软件名称", "医院信息系统"}, {"版本号", "3.1"}};
  auto lookup = [&](const std::string& item) { return items[item]; };
  // With a platform label, the caption joins the display name and subtitle with " - ", and the
  // label is kept as given.
  auto withLabel = vx::ComposeCaptionAndLabel("显示名", "副标题", "平台", lookup);
  EXPECT_EQ(withLabel.caption, "显示名 - 副标题");
  EXPECT_EQ(withLabel.platformLabel, "平台");
  // With an empty label, the caption becomes 软件名称 and 版本号 joined by "-", and the label becomes the
  // 企业名称 item.
  auto withoutLabel = vx::ComposeCaptionAndLabel("显示名", "副标题", "", lookup);
  EXPECT_EQ(withoutLabel.caption, "医院信息系统-3.1");
  EXPECT_EQ(withoutLabel.platformLabel, "示范医院");
  EXPECT_EQ(vx::WelcomeText("admin"), "admin 您好！");
}

}  // namespace
