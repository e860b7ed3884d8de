// The account check: the decision table (locked, online here, online
// elsewhere alive or silent, registration), the heartbeat taken from the
// server's clock, the workstation address, the program ending at start for an
// account held elsewhere, and the timer's check ending the program from
// inside a modal window's own loop without re-entering.
#include <gtest/gtest.h>

#include <QDialog>
#include <QEventLoop>
#include <QMainWindow>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "desktop/account_check.h"
#include "desktop/form_components.h"
#include "desktop/main_window.h"
#include "platform/os/host_address.h"
#include "platform/os/ini_file.h"
#include "platform/ui/form_loader.h"
#include "platform/ui/message_port.h"
#include "shared/local_files.h"
#include "shared/settings.h"
#include "shared/sql_operations.h"
#include "shared/sql_text.h"
#include "shared/text_cipher.h"
#include "tests/desktop/test_program_folder.h"
#include "tests/support/answer_matchers.h"
#include "tests/support/gui_test_app.h"
#include "tests/support/run_program.h"
#include "tests/support/stderr_message_port.h"

namespace {

using vx::SessionOutcome;

constexpr const char* kHere = "10.1.1.5";
constexpr const char* kThere = "10.1.1.9";

std::string Cipher(const std::string& plain) {
  return vx::EncryptText(plain, vx::LoadSecuritySettings().cipherKey).value_or("");
}
std::string Plain(std::string cipher) {
  return vx::DecryptText(cipher, vx::LoadSecuritySettings().cipherKey);
}

class AccountCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.WriteSystemInfo("显示名", "副标题");
    folder.WriteConnection();
    folder.db();
    vx::test::AddAccount(folder, "zhang", "pw", "住院收费员");
  }

  vx::DatabaseRef& db() { return folder.db(); }

  // zhang online at `holder`, its last heartbeat `minutesAgo` before the
  // server's time.
  void OnlineAt(const std::string& holder, long long minutesAgo) {
    const vx::DateTime now = vx::test::Reached(vx::ServerDateTime(db(), 0)).value();
    const long long seconds = vx::DaysFromCivil(now.year, now.month, now.day) * 86400 +
                              now.hour * 3600 + now.minute * 60 + now.second - minutesAgo * 60;
    vx::DateTime beat = vx::CivilFromDays(seconds / 86400);
    beat.hour = static_cast<int>(seconds % 86400 / 3600);
    beat.minute = static_cast<int>(seconds % 3600 / 60);
    beat.second = static_cast<int>(seconds % 60);
    SetHeartbeat(Cipher(vx::DateTimeText(beat)));
    folder.Exec("insert into system_user_zt ([帐号],[是否在线],[备注]) values ('zhang','Y'," +
                vx::Quote(Cipher(holder)) + ")");
  }
  void SetHeartbeat(const std::string& stored) {
    folder.Exec("update system_password set [上次获取时间]=" + vx::Quote(stored) +
                " where [登陆名]='zhang'");
  }
  std::string Holder() {
    return Plain(vx::test::Reached(vx::SelectField(db(), "system_user_zt", "备注", "[帐号]='zhang'")));
  }
  std::string Online() {
    return vx::test::Reached(vx::SelectField(db(), "system_user_zt", "是否在线", "[帐号]='zhang'"));
  }
  std::string Rows() { return vx::test::Reached(vx::CountRecords(db(), "system_user_zt", "[帐号]='zhang'")); }

  vx::test::TestProgramFolder folder{"account_check"};
  vx::ScriptedMessagePort port;
  vx::ScopedMessagePort scoped{port};
};

TEST_F(AccountCheckTest, AnAccountThatIsNotActiveOrMissingIsLocked) {
  vx::test::AddAccount(folder, "li", "pw", "住院收费员", "锁定");
  vx::test::AddAccount(folder, "wang", "pw", "住院收费员", "");
  for (const char* login : {"li", "wang", "nobody", "zhang' or '1'='1"})
    EXPECT_EQ(vx::EvaluateSession(db(), login, kHere), SessionOutcome::Locked) << login;
  EXPECT_EQ(vx::test::Reached(vx::CountRecords(db(), "system_user_zt")), "0");
  EXPECT_EQ(vx::SessionEndMessage(SessionOutcome::Locked, "li"), "对不起，您的帐号已被锁定，谢谢！");
  EXPECT_EQ(vx::SessionEndMessage(SessionOutcome::OnlineElsewhere, "zhang"),
            "对不起，您的帐号[zhang]已在线，不能重复登录，谢谢！");
}

TEST_F(AccountCheckTest, FirstSignOnInsertsARowAndAnOfflineRowIsTakenAgain) {
  EXPECT_EQ(vx::EvaluateSession(db(), "zhang", kHere), SessionOutcome::Continue);
  EXPECT_EQ(Rows(), "1");
  EXPECT_EQ(Online(), "Y");
  EXPECT_EQ(Holder(), kHere);

  folder.Exec("update system_user_zt set [是否在线]='N'");
  EXPECT_EQ(vx::EvaluateSession(db(), "zhang", kThere), SessionOutcome::Continue);
  EXPECT_EQ(Rows(), "1");
  EXPECT_EQ(Online(), "Y");
  EXPECT_EQ(Holder(), kThere);
  EXPECT_TRUE(port.entries.empty());
}

TEST_F(AccountCheckTest, OnlineElsewhereBlocksWhileTheHolderIsAliveAndIsTakenOverWhenSilent) {
  struct Case {
    const char* name;
    long long minutesAgo;  // -1: heartbeat not a date
    const char* at;
    SessionOutcome outcome;
    const char* holderAfter;
  } cases[] = {
      {"same workstation, old heartbeat", 60, kHere, SessionOutcome::Continue, kHere},
      {"other workstation, fresh", 1, kThere, SessionOutcome::OnlineElsewhere, kThere},
      {"other workstation, five minutes", 5, kThere, SessionOutcome::OnlineElsewhere, kThere},
      {"other workstation, silent", 7, kThere, SessionOutcome::Continue, kHere},
      {"other workstation, no date", -1, kThere, SessionOutcome::Continue, kHere},
  };
  for (const Case& c : cases) {
    folder.Exec("delete from system_user_zt");
    OnlineAt(c.at, c.minutesAgo < 0 ? 0 : c.minutesAgo);
    if (c.minutesAgo < 0) SetHeartbeat(Cipher("not a date"));
    EXPECT_EQ(vx::EvaluateSession(db(), "zhang", kHere), c.outcome) << c.name;
    EXPECT_EQ(Holder(), c.holderAfter) << c.name;
    EXPECT_EQ(Online(), "Y") << c.name;
    // Whoever continues has just written a fresh heartbeat.
    if (c.outcome == SessionOutcome::Continue) {
      std::string beat = vx::test::Reached(vx::SelectField(db(), "system_password", "上次获取时间", "[登陆名]='zhang'"));
      EXPECT_LT(vx::MinutesSinceHeartbeat(Plain(beat), vx::test::Reached(vx::ServerDateTime(db(), 0)).value()), 1.0)
          << c.name;
    }
  }
}

TEST(SessionHeartbeat, SixMinutesExactlyStillCountsAsAlive) {
  const vx::DateTime now{2024, 3, 5, 14, 8, 9};
  struct Case {
    const char* beat;
    double minutes;
  } cases[] = {
      {"2024-03-05 14:02:09", 6.0},
      {"2024-03-05 14:02:03", 6.1},
      {"2024-3-4 23:59:09", 849.0},  // across midnight, no leading zeros
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(vx::MinutesSinceHeartbeat(c.beat, now), c.minutes);
  // The take-over rule: more than six minutes by more than the tolerance.
  EXPECT_FALSE(vx::MinutesSinceHeartbeat("2024-03-05 14:02:09", now) - vx::kTakeOverMinutes > 1e-07);
  EXPECT_TRUE(vx::MinutesSinceHeartbeat("2024-03-05 14:02:08", now) - vx::kTakeOverMinutes > 1e-07);
  for (const char* broken : {"", "2024-02-30 10:00:00", "yesterday"})
    EXPECT_GT(vx::MinutesSinceHeartbeat(broken, now), 1e6) << broken;
}

TEST_F(AccountCheckTest, TheHeartbeatIsTheServersTimeNotTheWorkstationsClock) {
  vx::SetLocalClock([] { return vx::DateTime{2001, 1, 1, 0, 0, 0}; });
  vx::WriteHeartbeat(db(), "zhang");
  vx::SetLocalClock({});
  std::string stored = vx::test::Reached(vx::SelectField(db(), "system_password", "上次获取时间", "[登陆名]='zhang'"));
  EXPECT_EQ(stored.find("2001"), std::string::npos);  // enciphered, not plain
  const std::optional<vx::DateTime> beat = vx::ParseDateText(Plain(stored));
  ASSERT_TRUE(beat);
  EXPECT_NE(beat->year, 2001);
  EXPECT_LT(vx::MinutesSinceHeartbeat(Plain(stored), vx::test::Reached(vx::ServerDateTime(db(), 0)).value()), 1.0);
}

TEST(WorkstationAddress, IsNeverEmptyNorLoopback) {
  for (const std::string server : {"", "127.0.0.1", "localhost", "no-such-host.invalid", "10.0.0.1,5432"}) {
    const std::string address = vx::WorkstationAddress(server);
    EXPECT_FALSE(address.empty()) << server;
    EXPECT_NE(address.rfind("127.", 0), 0u) << server;
  }
  EXPECT_EQ(vx::SourceAddressToward("127.0.0.1"), "");
}

// The whole check at start-up: a locked account ends the program with the
// error code after its message.
TEST_F(AccountCheckTest, CheckSessionEndsTheProgramForALockedAccount) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  folder.Exec("update system_password set [帐号状态]='锁定'");
  EXPECT_EXIT(
      {
        vx::testing::StderrMessagePort messages;
        vx::ScopedMessagePort use(messages);
        vx::InitMessageCaption();
        vx::CheckSession(db(), "zhang");
      },
      ::testing::ExitedWithCode(1), "\\[显示名\\] 对不起，您的帐号已被锁定，谢谢！");
}

// A port whose message box lets the account timer tick again while it is
// open, as a real box's own loop would; a second box means the check ran
// again inside the first and ends the process with code 3.
class TickingMessagePort : public vx::testing::StderrMessagePort {
 public:
  explicit TickingMessagePort(vx::TimerComponent* timer) : timer_(timer) {}
  void messageBox(const std::string& title, const std::string& text, vx::MessageIcon icon) override {
    if (++boxes_ > 1) _exit(3);
    StderrMessagePort::messageBox(title, text, icon);
    emit timer_->tick();
  }

 private:
  vx::TimerComponent* timer_;
  int boxes_ = 0;
};

TEST_F(AccountCheckTest, TheTimerEndsTheProgramFromInsideAModalWindowWithoutReentering) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  folder.WriteImages();
  folder.WriteUserInfo("住院部", "zhang", "住院收费员");
  vx::IniWrite(folder.file("sysset.ini"), "vextoraset", "nostepwin", "Y");
  EXPECT_EXIT(
      {
        vx::InitMessageCaption();
        QMainWindow* w = vx::MainWindow::Load()->window();
        auto* timer = vx::FindComponentAs<vx::TimerComponent>(w, "时钟3");
        TickingMessagePort messages(timer);
        vx::ScopedMessagePort use(messages);
        // Locked by an administrator while the user works in a modal window.
        folder.Exec("update system_password set [帐号状态]='锁定'");
        timer->setInterval(1);
        QDialog dialog(w);
        dialog.exec();
        _exit(2);  // the dialog's loop ended without the check ending the program
      },
      ::testing::ExitedWithCode(1), "对不起，您的帐号已被锁定，谢谢！");
}

// The program itself, signed in by the scripted login, finds its account held
// by a live workstation elsewhere and ends with the error code.
TEST_F(AccountCheckTest, TheProgramEndsAtStartWhenTheAccountIsOnlineElsewhere) {
  folder.WriteImages();
  vx::IniWrite(folder.file("sysset.ini"), "vextoraset", "nostepwin", "Y");
  vx::test::AddAccount(folder, "admin", "demo-admin", "管理员");
  folder.CopyModule("vx_his");
  folder.CopyModule("passgate.so");
  folder.Exec("insert into system_user_zt ([帐号],[是否在线],[备注]) values ('admin','Y'," +
              vx::Quote(Cipher(kThere)) + ")");
  vx::WriteHeartbeat(db(), "admin");
  const std::string runtime = folder.file("runtime");
  std::filesystem::create_directories(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  const std::string login = folder.file("login.txt");
  std::ofstream(login) << "admin\ndemo-admin\n";
  std::filesystem::permissions(login, std::filesystem::perms::owner_read |
                                          std::filesystem::perms::owner_write);
  ::setenv("VX_LOGIN_FILE", login.c_str(), 1);
  ::setenv("VX_MESSAGES", "stderr", 1);
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  // Should the check let it through, the program still ends after its picture.
  ::setenv("VX_SCREENSHOT", folder.file("shot.png").c_str(), 1);
  const vx::testing::RunResult run = vx::testing::RunProgram({folder.file("vx_his")});
  for (const char* name : {"VX_LOGIN_FILE", "VX_MESSAGES", "XDG_RUNTIME_DIR", "VX_SCREENSHOT"})
    ::unsetenv(name);
  EXPECT_EQ(run.code, 1) << run.err;
  EXPECT_NE(run.err.find("对不起，您的帐号[admin]已在线，不能重复登录，谢谢！"), std::string::npos)
      << run.err;
  EXPECT_EQ(Plain(vx::test::Reached(vx::SelectField(db(), "system_user_zt", "备注", "[帐号]='admin'"))), kThere);
}

}  // namespace
