// The statements of the account check and of the exit's sign-off, run on the
// engine chosen by VX_TEST_ENGINE (the same cases on SQLite, PostgreSQL and
// MariaDB): registration, the heartbeat read back as the server's time, a
// live holder that blocks and a silent one that is taken over, the exit
// marking every online row of the login offline, and the timer's check while
// the database server is stopped.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QTabWidget>
#include <QTreeWidget>
#include <cstdio>
#include <memory>

#include "desktop/account_check.h"
#include "desktop/exit_and_logout.h"
#include "desktop/form_components.h"
#include "desktop/module_chooser_window.h"
#include "desktop/module_launcher.h"
#include "desktop/navigation_tree_handlers.h"
#include "desktop/shell_globals.h"
#include "platform/odbc/odbc_connection.h"
#include "platform/odbc/odbc_result.h"
#include "platform/ui/form_loader.h"
#include "platform/ui/list_view.h"
#include "platform/ui/message_port.h"
#include "shared/database_connection.h"
#include "shared/outage.h"
#include "shared/settings.h"
#include "shared/sql_operations.h"
#include "shared/sql_text.h"
#include "shared/text_cipher.h"
#include "tests/support/answer_matchers.h"
#include "tests/support/gui_test_app.h"
#include "tests/support/stderr_message_port.h"
#include "tests/support/test_engine.h"

namespace {

using vx::SessionOutcome;

class AccountCheckEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    VX_REQUIRE_ENGINE(folder_);
    ASSERT_EQ(vx::ConnectDatabase(db_), 1);
    folder_.WriteUserInfo("tester", "护士");
    Exec("insert into system_password ([登陆名],[角色策略],[帐号状态]) values "
         "('tester','护士','正常'),('o''k','护士','正常')");
  }
  void Exec(const std::string& sql) {
    ASSERT_TRUE(vx::RunStatement(db_, sql).ok) << sql << ": " << db_.lastMessage;
  }
  std::string Plain(std::string cipher) {
    return vx::DecryptText(cipher, vx::LoadSecuritySettings().cipherKey);
  }
  std::string Holder(const std::string& login) {
    return Plain(vx::test::Reached(vx::SelectField(db_, "system_user_zt", "备注", "[帐号]=" + vx::Quote(login))));
  }
  double HeartbeatAge(const std::string& login) {
    std::string beat =
        vx::test::Reached(vx::SelectField(db_, "system_password", "上次获取时间", "[登陆名]=" + vx::Quote(login)));
    return vx::MinutesSinceHeartbeat(Plain(beat), vx::test::Reached(vx::ServerDateTime(db_)).value());
  }

  vx::test::EngineFolder folder_;
  vx::DatabaseRef db_;
  vx::ScriptedMessagePort port_;
  vx::ScopedMessagePort scope_{port_};
};

TEST_F(AccountCheckEngine, RegistersBlocksAndTakesOver) {
  EXPECT_EQ(vx::EvaluateSession(db_, "o'k", "10.0.0.1"), SessionOutcome::Continue);
  EXPECT_EQ(Holder("o'k"), "10.0.0.1");
  EXPECT_LT(HeartbeatAge("o'k"), 1.0);
  // A fresh heartbeat of another workstation blocks.
  EXPECT_EQ(vx::EvaluateSession(db_, "o'k", "10.0.0.2"), SessionOutcome::OnlineElsewhere);
  // Silent for long: taken over.
  Exec("update system_password set [上次获取时间]=" +
       vx::Quote(vx::EncryptText("2020-01-01 08:00:00", vx::LoadSecuritySettings().cipherKey)
                     .value()) +
       " where [登陆名]='o''k'");
  EXPECT_EQ(vx::EvaluateSession(db_, "o'k", "10.0.0.2"), SessionOutcome::Continue);
  EXPECT_EQ(Holder("o'k"), "10.0.0.2");
  EXPECT_LT(HeartbeatAge("o'k"), 1.0);
  EXPECT_EQ(vx::test::Reached(vx::CountRecords(db_, "system_user_zt")), "1");
  EXPECT_EQ(vx::EvaluateSession(db_, "nobody", "10.0.0.2"), SessionOutcome::Locked);
  EXPECT_TRUE(port_.entries.empty());
}

TEST_F(AccountCheckEngine, ExitMarksEveryOnlineRowOfTheLoginOffline) {
  Exec("insert into system_user_zt ([帐号],[是否在线],[备注]) values "
       "('tester','Y','a'),('tester','Y','b'),('o''k','Y','c')");
  port_.answers = {false, true};  // no backup, then exit
  EXPECT_TRUE(vx::ConfirmExit(&db_, 0));
  EXPECT_EQ(vx::test::Reached(vx::CountRecords(db_, "system_user_zt", "[是否在线]='Y'")), "1");
  // The next check of a workstation that still runs registers it again.
  EXPECT_EQ(vx::EvaluateSession(db_, "tester", "10.0.0.3"), SessionOutcome::Continue);
  EXPECT_EQ(vx::test::Reached(vx::CountRecords(db_, "system_user_zt", "[帐号]='tester' and [是否在线]='Y'")), "2");
}

// The timer's check while the database server is stopped: a read that failed
// because the server is away is no answer, so the program goes on working;
// once the server is back the check answers again, and an account locked
// meanwhile ends the program.
class AccountCheckOutage : public ::testing::Test {
 protected:
  void SetUp() override {
    VX_REQUIRE_ENGINE(folder_);
    if (folder_.engine() == "sqlite") GTEST_SKIP() << "no server to stop";
    ASSERT_EQ(vx::ConnectDatabase(db_), 1);
    folder_.WriteUserInfo("tester", "护士");
    ASSERT_TRUE(vx::RunStatement(db_, "insert into system_password ([登陆名],[角色策略],[帐号状态]) "
                                      "values ('tester','护士','正常')")
                    .ok);
    vx::Shell().mainDatabase = &db_;
  }
  void TearDown() override { vx::Shell().mainDatabase = nullptr; }

  vx::test::EngineFolder folder_{vx::test::TestServer::Restartable};
  vx::DatabaseRef db_;  // the main window's connection
  vx::ScriptedMessagePort port_;
  vx::ScopedMessagePort scope_{port_};
};

TEST_F(AccountCheckOutage, AnOutageEndsNothingAndALockedAccountStillEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "fast");
  // The timer's check in a process of its own (what it does to its copy of
  // the connection stays there); it ends the program, or the process ends
  // with 0 after it.
  auto tick = [] {
    vx::testing::StderrMessagePort messages;
    vx::ScopedMessagePort use(messages);
    vx::SessionCheckTick();
    std::fflush(nullptr);
    _exit(0);
  };
  vx::SessionCheckTick();  // signs this workstation on
  ASSERT_EQ(vx::test::Reached(vx::CountRecords(db_, "system_user_zt", "[帐号]='tester' and [是否在线]='Y'")), "1");

  ASSERT_TRUE(folder_.StopServer());
  EXPECT_EXIT(tick(), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(vx::EvaluateSession(db_, "tester", "10.0.0.1"), SessionOutcome::Unanswered);
  EXPECT_TRUE(vx::ConnectionLost(db_));

  ASSERT_TRUE(folder_.StartServer());
  EXPECT_EXIT(tick(), ::testing::ExitedWithCode(0), "");
  // An administrator locks the account on another workstation; the server
  // restarts before the next check.
  vx::DatabaseRef administrator;
  ASSERT_EQ(vx::ConnectDatabase(administrator), 1);
  ASSERT_TRUE(vx::RunStatement(administrator, "update system_password set [帐号状态]='锁定'").ok);
  ASSERT_TRUE(folder_.RestartServer());
  EXPECT_EXIT(tick(), ::testing::ExitedWithCode(1), "对不起，您的帐号已被锁定，谢谢！");
  EXPECT_TRUE(port_.entries.empty());
}

// Quitting soon after the server restarted: the exit's offline mark finds
// the connection lost, is sent again on the connection opened again, and
// the login is offline at once for every other workstation. While the
// server is stopped the exit says that the database cannot be reached.
TEST_F(AccountCheckOutage, TheExitSignsTheLoginOffAfterTheServerRestarted) {
  const std::string online = "[帐号]='tester' and [是否在线]='Y'";
  vx::SessionCheckTick();
  ASSERT_EQ(vx::test::Reached(vx::CountRecords(db_, "system_user_zt", online)), "1");
  ASSERT_TRUE(folder_.RestartServer());
  port_.answers = {false, true};  // no backup, then exit
  EXPECT_TRUE(vx::ConfirmExit(&db_, 0));
  ASSERT_EQ(port_.entries.size(), 2u);  // the two questions, nothing else
  EXPECT_EQ(vx::test::Reached(vx::CountRecords(db_, "system_user_zt", online)), "0");

  vx::SessionCheckTick();
  ASSERT_EQ(vx::test::Reached(vx::CountRecords(db_, "system_user_zt", online)), "1");
  ASSERT_TRUE(folder_.StopServer());
  port_.entries.clear();
  port_.answers = {false, true};
  EXPECT_TRUE(vx::ConfirmExit(&db_, 0));
  ASSERT_EQ(port_.entries.size(), 3u);
  EXPECT_EQ(port_.entries[2].what, "message");
  EXPECT_EQ(port_.entries[2].text, vx::kDatabaseUnreachableText);
  ASSERT_TRUE(folder_.StartServer());
}

// A module launched from the desktop while the server is stopped: its
// registration could not be read, which is no "no such module": the user is
// told once that the database cannot be reached, and nothing is called.
TEST_F(AccountCheckOutage, AModuleLaunchedDuringAnOutageSaysSo) {
  ASSERT_TRUE(folder_.StopServer());
  vx::LaunchModule(db_, "收取提醒", "1", 0, std::string("ref"));
  ASSERT_EQ(port_.entries.size(), 1u);
  EXPECT_EQ(port_.entries[0].text, vx::kDatabaseUnreachableText);
  ASSERT_TRUE(folder_.StartServer());
}

// The trees' 刷新 and the report list's refresh while the server is stopped:
// each says once that the database cannot be reached and keeps what it
// showed; once the server is back they show the rows as they are then.
TEST_F(AccountCheckOutage, TreesAndTheReportListRefreshedDuringAnOutageKeepWhatTheyShowed) {
  ASSERT_TRUE(vx::RunStatement(db_, "insert into system_soft ([模块名称],[模块身份证],[主模块名称],[主模块编号],"
                                    "[顺序],[标],[状态],[模块编号]) values ('押金收取','1','住院管理','1','1','2',"
                                    "'Y','M1'),('数据备份','2','数据管理','9','1','2','Y','M2')")
                  .ok);
  ASSERT_TRUE(vx::RunStatement(db_, "insert into system_soft_limit ([模块编号],[角色策略]) values "
                                    "('M1','护士'),('M2','护士')")
                  .ok);
  ASSERT_TRUE(vx::RunStatement(db_, "insert into system_bb ([报表类型],[报表标题],[模块身份证],[报表编号]) values "
                                    "('财务','月报','77','B1')")
                  .ok);
  ASSERT_TRUE(vx::RunStatement(db_, "insert into system_limit_bb ([报表编号],[角色策略]) values ('B1','护士')").ok);
  vx::RegisterShellFormComponents();
  const std::unique_ptr<QWidget> w(vx::LoadForm("MainWindow"));
  ASSERT_NE(w, nullptr);
  vx::BindNavigationTrees(w.get(), [] { return intptr_t{77}; });
  vx::BindMyModulesHandlers(w.get());
  auto* left = vx::FindComponentAs<QTabWidget>(w.get(), "选择夹1");
  auto* business = vx::FindComponentAs<QTreeWidget>(w.get(), "业务_树型框");
  auto* management = vx::FindComponentAs<QTreeWidget>(w.get(), "管理_树型框");
  auto* reports = vx::FindComponentAs<vx::ListView>(w.get(), "报表_超级框");
  auto* refreshReports = vx::FindComponentAs<QAbstractButton>(w.get(), "报表刷新_超级按钮");
  auto* refresh = w->findChild<QAction*>("刷新");
  ASSERT_TRUE(left && business && management && reports && refreshReports && refresh);
  auto refreshAll = [&] {
    for (int page : {0, 1}) {
      left->setCurrentIndex(page);
      refresh->trigger();
    }
    refreshReports->click();
  };
  auto shown = [&] {
    std::string out;
    for (QTreeWidget* tree : {business, management})
      for (int i = 0; i < tree->topLevelItemCount(); ++i)
        out += tree->topLevelItem(i)->text(0).toStdString() + "(" +
               std::to_string(tree->topLevelItem(i)->childCount()) + ");";
    for (int r = 0; r < reports->rowCount(); ++r) out += reports->cellText(r, 0) + ";";
    return out;
  };
  refreshAll();
  const std::string before = shown();
  ASSERT_EQ(before, "住院管理(1);报表管理(1);数据管理(1);月报;");
  ASSERT_TRUE(port_.entries.empty());

  ASSERT_TRUE(folder_.StopServer());
  refreshAll();
  EXPECT_EQ(shown(), before);
  ASSERT_EQ(port_.entries.size(), 3u);
  for (const auto& e : port_.entries) EXPECT_EQ(e.text, vx::kDatabaseUnreachableText);

  ASSERT_TRUE(folder_.StartServer());
  port_.entries.clear();
  ASSERT_TRUE(vx::RunStatement(db_, "delete from system_bb").ok);
  refreshAll();
  EXPECT_EQ(shown(), "住院管理(1);数据管理(1);");
  EXPECT_TRUE(port_.entries.empty());
}

}  // namespace
