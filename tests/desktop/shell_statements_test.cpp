// The statements behind "我的模块", "我的报表" and the reminders, run on the
// engine chosen by VX_TEST_ENGINE (the same cases on SQLite, PostgreSQL and
// MariaDB).
#include <gtest/gtest.h>

#include <string_view>

#include "desktop/my_modules.h"
#include "desktop/reminders.h"
#include "platform/odbc/odbc_result.h"
#include "platform/ui/list_view.h"
#include "platform/ui/message_port.h"
#include "shared/database_connection.h"
#include "shared/reminder_rules.h"
#include "shared/sql_operations.h"
#include "tests/support/answer_matchers.h"
#include "tests/support/gui_test_app.h"
#include "tests/support/test_engine.h"

namespace {

// Each test gets a database on the chosen engine, tester recorded as the local user with role 护士
// together with a matching active account row, and a scripted message port, so tests can check
// that nothing was shown to the user.
class ShellStatements : public ::testing::Test {
 protected:
  void SetUp() override {
    VX_REQUIRE_ENGINE(folder_);
    ASSERT_EQ(vx::ConnectDatabase(db_), 1);
    folder_.WriteUserInfo("tester", "护士");
    // The server-side account row is what the report list reads for the role: the report test
    // changes only this row and sees the list change.
    Exec("insert into system_password ([登陆名],[角色策略],[帐号状态]) values "
         "('tester','护士','正常')");
  }
  // ASSERT in a void helper returns only from the helper, so the calling test goes on after a
  // failed statement; the message carries the statement and the database's last message.
  void Exec(const std::string& sql) {
    ASSERT_TRUE(vx::RunStatement(db_, sql).ok) << sql << ": " << db_.lastMessage;
  }
  // An unreadable server time gives a default DateTime instead of ending the test, and the weekday
  // and date texts are then computed from that default.
  vx::DateTime ServerNow() { return vx::test::Reached(vx::ServerDateTime(db_)).value_or(vx::DateTime{}); }
  // Reads tester's receipt state for one reminder: "Y" means received, and an empty text means the
  // daily pass handed the reminder back.
  std::string Receipt(const std::string& number) {
    return vx::test::Reached(vx::SelectField(db_, "list_tx_js", "接收状态",
                           "[提醒编号]='" + number + "' and [提醒用户]='tester'"));
  }

  vx::test::EngineFolder folder_;
  vx::DatabaseRef db_;
  vx::ScriptedMessagePort port_;
  vx::ScopedMessagePort scope_{port_};
};

// Flattens the modules to "name=identity;" pairs, so a single string comparison checks the order,
// the names and the parsed identities together.
std::string Names(const std::vector<vx::OfferedModule>& modules) {
  std::string out;
  for (const auto& m : modules) out += m.name + "=" + std::to_string(m.identity) + ";";
  return out;
}

TEST_F(ShellStatements, ModulesOfferedFollowTheRole) {
  // Identities are stored as text: the test expects "102.7" back as 102 and "abc" as 0. delta has
  // 状态 N, so it is inactive.
  Exec("insert into system_soft ([模块名称],[模块身份证],[模块编号],[状态]) values "
       "('gamma','101','M1','Y'),('beta','102.7','M2','Y'),('delta','103','M3','N'),"
       "('alpha','abc','M5','Y')");
  Exec("insert into system_soft_limit ([模块编号],[角色策略]) values "
       "('M2','护士'),('M3','护士'),('M5','护士'),('M1','药师')");
  // The administrator sees every active module, others what their role allows.
  EXPECT_EQ(Names(vx::test::Reached(vx::ModulesOfferedToRole(db_, "管理员"))), "alpha=0;beta=102;gamma=101;");
  // 护士 gets alpha (M5) and beta (M2) but not delta (M3, granted but inactive) and not gamma (M1,
  // granted only to 药师); results come in name order.
  EXPECT_EQ(Names(vx::test::Reached(vx::ModulesOfferedToRole(db_, "护士"))), "alpha=0;beta=102;");
  // A role containing a quote must still be answered, with no modules.
  EXPECT_EQ(Names(vx::test::Reached(vx::ModulesOfferedToRole(db_, "o'k"))), "");
  // A row of "我的模块" launches only what the signed-in user's role sees.
  EXPECT_TRUE(vx::test::Reached(vx::MayLaunchMyModule(db_, "beta", 102)));
  // gamma is active but not granted to 护士, so tester may not launch it.
  EXPECT_FALSE(vx::test::Reached(vx::MayLaunchMyModule(db_, "gamma", 101)));
  // The identity has to match the module's own: beta is 102, so asking with 101 is refused.
  EXPECT_FALSE(vx::test::Reached(vx::MayLaunchMyModule(db_, "beta", 101)));
  // delta is granted to 护士 but inactive.
  EXPECT_FALSE(vx::test::Reached(vx::MayLaunchMyModule(db_, "delta", 103)));
}

TEST_F(ShellStatements, ReportListFollowsTheRole) {
  Exec("insert into system_bb ([模块身份证],[报表标题],[报表编号]) values "
       "('202','beta report','B2'),('201','alpha report','B1'),('203.9','gamma report','B3')");
  // Only B3 is granted to 护士; B1 is granted to 药师 and B2 to no role at all.
  Exec("insert into system_limit_bb ([报表编号],[角色策略]) values ('B3','护士'),('B1','药师')");
  vx::ListView list;
  // A row left over from before shows that LoadReportList empties the list before filling it.
  list.setRowData(list.appendRow("old"), 1);
  auto shown = [&list] {
    std::string out;
    for (int r = 0; r < list.rowCount(); ++r)
      out += list.cellText(r, 0) + "=" + std::to_string(list.rowData(r)) + ";";
    return out;
  };
  vx::LoadReportList(db_, list);
  // B3's identity text "203.9" comes back as row data 203.
  EXPECT_EQ(shown(), "gamma report=203;");
  // Only the server-side role changes here, not the local user file, so the second load must read
  // the role from system_password again.
  Exec("update system_password set [角色策略]='管理员' where [登陆名]='tester'");
  vx::LoadReportList(db_, list);
  // The administrator sees every report, in title order.
  EXPECT_EQ(shown(), "alpha report=201;beta report=202;gamma report=203;");
}

TEST_F(ShellStatements, DueRemindersAreTheUsersUnreadOnesThatHaveStarted) {
  // T1 started in the past, T2 starts in the future, T3 is already received, and T4 belongs to
  // another user.
  Exec("insert into list_tx ([提醒编号],[提醒标题],[提醒方式],[提醒日期],[提醒时间]) values "
       "('T1','past','0','2000-1-1','2000-01-01 08:00:00'),"
       "('T2','future','0','2999-1-1','2999-01-01 08:00:00'),"
       "('T3','read','0','2000-1-1','2000-01-01 08:00:00'),"
       "('T4','other','0','2000-1-1','')");
  Exec("insert into list_tx_js ([提醒编号],[提醒用户],[接收状态]) values "
       "('T1','tester',''),('T2','tester','N'),('T3','tester','Y'),('T4','someone','')");
  // Only T1 is due: it is tester's, not received, and its time has passed.
  EXPECT_EQ(vx::test::Reached(vx::CountDueReminders(db_)), 1);
  std::string all;
  // With false, all three of tester's rows come back in number order, and only T3's "Y" reads as
  // received; T1's empty state and T2's "N" both read as not received.
  for (const vx::ReminderRow& r : vx::test::Reached(vx::ReadUserReminders(db_, "tester", false)))
    all += r.number + (r.received ? "+" : "-");
  EXPECT_EQ(all, "T1-T2-T3+");
  // The true flag narrows tester's three rows to two.
  EXPECT_EQ(vx::test::Reached(vx::ReadUserReminders(db_, "tester", true)).size(), 2u);
  // A login containing a quote gets an empty list rather than a failure.
  EXPECT_EQ(vx::test::Reached(vx::ReadUserReminders(db_, "o'k", false)).size(), 0u);
}

TEST_F(ShellStatements, DailyPassRunsOncePerServerDay) {
  const vx::DateTime now = ServerNow();
  // The weekday comes from the server's clock, so W falls due on whatever day the test runs.
  const std::string weekday = std::to_string(vx::WeekdayNumber(now));
  // W is 方式 1 on today's weekday; O is 方式 4 with 日 3 and the date DateText(now, -3); N is 方式 2
  // with 日 0; Z names today's weekday but has 方式 0.
  Exec("insert into list_tx ([提醒编号],[提醒方式],[周],[日],[月],[提醒日期]) values "
       "('W','1','" + weekday + "','','',''),"
       "('O','4','','3','','" + vx::DateText(now, -3) + "'),"
       "('N','2','','0','',''),"
       "('Z','0','" + weekday + "','','','')");
  Exec("insert into list_tx_js ([提醒编号],[提醒用户],[接收状态]) values "
       "('W','tester','Y'),('O','tester','Y'),('N','tester','Y'),('Z','tester','Y')");
  // Only W and O fall due, in insertion order, while N and Z are left out.
  EXPECT_EQ(vx::DueRecurringReminders(db_, now), (std::optional<std::vector<std::string>>{{"W", "O"}}));

  // The first pass of the server day returns true, hands the due reminders back and stores the
  // server's date.
  EXPECT_TRUE(vx::RunDailyPassOncePerDay(db_));
  // W and O are reset to empty while N and Z keep "Y", so the four receipts concatenate to "YY".
  EXPECT_EQ(Receipt("W") + Receipt("O") + Receipt("N") + Receipt("Z"), "YY");
  EXPECT_EQ(vx::test::Reached(vx::SelectFieldByKey(db_, "system_info", "项目值", "项目", "提醒触发日期")),
            vx::DateText(now));

  // A later start on the same day changes nothing.
  Exec("update list_tx_js set [接收状态]='Y'");
  // The stored date equals today, so the pass returns false and leaves the receipts as they were
  // just set.
  EXPECT_FALSE(vx::RunDailyPassOncePerDay(db_));
  EXPECT_EQ(Receipt("W"), "Y");
  // The stored day is read as a date, leading zeros or not.
  char padded[16];
  std::snprintf(padded, sizeof padded, "%04d-%02d-%02d", now.year, now.month, now.day);
  Exec(std::string("update system_info set [项目值]='") + padded + "' where [项目]='提醒触发日期'");
  EXPECT_FALSE(vx::RunDailyPassOncePerDay(db_));
  // Another stored day runs the pass again, and the day is stored once.
  Exec("update system_info set [项目值]='2000-1-1' where [项目]='提醒触发日期'");
  // 2000-1-1 differs from today, so the pass runs again and resets W.
  EXPECT_TRUE(vx::RunDailyPassOncePerDay(db_));
  EXPECT_EQ(Receipt("W"), "");
  // The pass updates the existing trigger-date row rather than adding a second one.
  EXPECT_EQ(vx::test::Reached(vx::CountRecords(db_, "system_info", "[项目]='提醒触发日期'")), "1");
  // No message reached the user during any of these passes.
  EXPECT_TRUE(port_.entries.empty());
}

// A pass whose read of what falls due cannot reach the server gives
// nothing back and leaves the day unstored, though the reads after it reach
// the server again: the next start gives the day's reminders back.
TEST_F(ShellStatements, DailyPassThatCouldNotReadLeavesTheDayToTheNextStart) {
  // SQLite is embedded, so there is no server session to end.
  if (folder_.engine() == "sqlite") GTEST_SKIP() << "no server to lose";
  const vx::DateTime now = ServerNow();
  Exec("insert into list_tx ([提醒编号],[提醒方式],[周],[日],[月],[提醒日期]) values ('W','1','" +
       std::to_string(vx::WeekdayNumber(now)) + "','','','')");
  Exec("insert into list_tx_js ([提醒编号],[提醒用户],[接收状态]) values ('W','tester','Y')");
  // The session ends as the pass's read goes out, and so does the session
  // opened again at once for it; the next opening stays.
  enum { Waiting, Lost, Done } step = Waiting;
  // EndOtherSessions sends statements of its own; this flag keeps them from triggering the
  // observer again.
  bool ending = false;
  vx::SetStatementObserver([&](std::string_view sent) {
    const bool read = step == Waiting && sent.find("list_tx ") != std::string_view::npos;
    const bool reopening = step == Lost && sent.rfind("SET ", 0) == 0;
    if (ending || !(read || reopening)) return;
    ending = true;
    EXPECT_TRUE(vx::test::EndOtherSessions(folder_));
    ending = false;
    step = read ? Lost : Done;
  });
  // The observer is cleared right after the pass, so the checks below run their statements
  // undisturbed.
  const bool ran = vx::RunDailyPassOncePerDay(db_);
  vx::SetStatementObserver(nullptr);
  EXPECT_EQ(step, Done);
  // Losing both sessions makes the pass return false, keep W received and store no trigger date.
  EXPECT_FALSE(ran);
  EXPECT_EQ(Receipt("W"), "Y");
  EXPECT_EQ(vx::test::Reached(vx::CountRecords(db_, "system_info", "[项目]='提醒触发日期'")), "0");

  // With no date stored, the next start runs the pass and hands W back.
  EXPECT_TRUE(vx::RunDailyPassOncePerDay(db_));
  EXPECT_EQ(Receipt("W"), "");
}

// A pass whose read of what falls due, or whose giving back, fails on a
// server that answers leaves the day unstored: the next start gives the
// day's reminders back.
TEST_F(ShellStatements, DailyPassThatFailedLeavesTheDayToTheNextStart) {
  const vx::DateTime now = ServerNow();
  // Each round renames one of the two tables away, so one step of the pass fails while the server
  // still answers.
  for (const char* table : {"list_tx", "list_tx_js"}) {
    SCOPED_TRACE(table);
    // Each round starts from empty tables and no stored date, so what the first round stored
    // cannot stop the second.
    Exec("delete from list_tx");
    Exec("delete from list_tx_js");
    Exec("delete from system_info where [项目]='提醒触发日期'");
    Exec("insert into list_tx ([提醒编号],[提醒方式],[周],[日],[月],[提醒日期]) values ('W','1','" +
         std::to_string(vx::WeekdayNumber(now)) + "','','','')");
    Exec("insert into list_tx_js ([提醒编号],[提醒用户],[接收状态]) values ('W','tester','Y')");
    Exec(std::string("alter table ") + table + " rename to away");
    EXPECT_FALSE(vx::RunDailyPassOncePerDay(db_));
    // The table is restored before the checks, so Receipt and the following pass can read it
    // again.
    Exec(std::string("alter table away rename to ") + table);
    EXPECT_EQ(Receipt("W"), "Y");
    EXPECT_EQ(vx::test::Reached(vx::CountRecords(db_, "system_info", "[项目]='提醒触发日期'")), "0");

    EXPECT_TRUE(vx::RunDailyPassOncePerDay(db_));
    EXPECT_EQ(Receipt("W"), "");
  }
}

TEST_F(ShellStatements, SeedsAreAddedOnceAndNeverChanged) {
  // The first seed adds the 联系人 object with number DXTXC and an empty 数据表, and the 事务 form
  // pointing at list_js with index 事务编号.
  vx::SeedReminderRows(db_);
  EXPECT_EQ(vx::test::Reached(vx::SelectFieldByKey(db_, "system_dx", "对象编号", "对象名称", "联系人")), "DXTXC");
  EXPECT_EQ(vx::test::Reached(vx::SelectFieldByKey(db_, "system_dx", "数据表", "对象名称", "联系人")), "");
  EXPECT_EQ(vx::test::Reached(vx::SelectFieldByKey(db_, "setup_biaodan", "库", "表单名称", "事务")), "list_js");
  EXPECT_EQ(vx::test::Reached(vx::SelectFieldByKey(db_, "setup_biaodan", "索引", "表单名称", "事务")), "事务编号");
  // A change made after seeding must survive the next seed.
  Exec("update system_dx set [数据表]='list_lxr' where [对象名称]='联系人'");
  vx::SeedReminderRows(db_);
  // Seeding again adds no second 联系人 or 事务 row.
  EXPECT_EQ(vx::test::Reached(vx::CountRecords(db_, "system_dx", "[对象名称]='联系人'")), "1");
  EXPECT_EQ(vx::test::Reached(vx::CountRecords(db_, "setup_biaodan", "[表单名称]='事务'")), "1");
  EXPECT_EQ(vx::test::Reached(vx::SelectFieldByKey(db_, "system_dx", "数据表", "对象名称", "联系人")), "list_lxr");
  // Seeding showed no message to the user.
  EXPECT_TRUE(port_.entries.empty());
}

}  // namespace
