// The shared reads and writes, run on the engine chosen by VX_TEST_ENGINE
// (the same cases on SQLite, PostgreSQL and MariaDB).
#include <gtest/gtest.h>
#include <sql.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/datafile/record_table.h"
#include "platform/odbc/odbc_connection.h"
#include "platform/odbc/odbc_result.h"
#include "platform/os/ini_file.h"
#include "platform/os/program_folder.h"
#include "platform/ui/message_port.h"
#include "shared/database_connection.h"
#include "shared/error_log.h"
#include "shared/number_text.h"
#include "shared/sql_operations.h"
#include "shared/sql_text.h"
#include "shared/write_action.h"
#include "tests/support/answer_matchers.h"
#include "tests/support/test_engine.h"

namespace {

using vx::Quote;

// VX_REQUIRE_ENGINE prepares folder_ for the engine chosen by VX_TEST_ENGINE, and then db_
// connects. A scripted port records every dialog, and LogRecords reads the error log back as
// records.
class SqlOperations : public ::testing::Test {
 protected:
  void SetUp() override {
    VX_REQUIRE_ENGINE(folder_);
    // ConnectDatabase reports success as 1; on failure the engine's message is printed.
    ASSERT_EQ(vx::ConnectDatabase(db_), 1) << vx::LastDatabaseMessage(db_);
  }

  std::vector<vx::Record> LogRecords() {
    vx::RecordTableContent content;
    // Checks below read fields 0, 1 and 2 of each log record as the user, the time and the
    // message.
    EXPECT_EQ(vx::ReadRecordTable(vx::ErrorLogPath(), std::nullopt, content), vx::DataFileStatus::Ok);
    return content.records;
  }

  vx::test::EngineFolder folder_;
  vx::DatabaseRef db_;
  vx::ScriptedMessagePort port_;
  vx::ScopedMessagePort scope_{port_};
};

TEST_F(SqlOperations, ConnectsWithTheStoredSettingsOfTheEngine) {
  // Maps the engine name to the expected Dbms; any other name means SQLite.
  const vx::Dbms expected = folder_.engine() == "postgresql" ? vx::Dbms::PostgreSQL
                            : folder_.engine() == "mariadb"  ? vx::Dbms::MariaDB
                                                             : vx::Dbms::SQLite;
  EXPECT_EQ(vx::DatabaseDbms(db_), expected);
  // A write through this second, separate connection is visible to db_ at once, so neither
  // connection holds an open transaction.
  vx::DatabaseRef second;  // another window's connection at the same time
  ASSERT_EQ(vx::ConnectDatabase(second), 1);
  EXPECT_EQ(vx::InsertRecord(second, "system_info", "([项目],[项目值]) values ('a','1')"), 1);
  EXPECT_EQ(vx::SelectFieldByKey(db_, "system_info", "项目值", "项目", "a"), "1");
}

TEST_F(SqlOperations, FailedInsertIsLoggedAndShownWithItsStatement) {
  // The clock is fixed so the log's time field can be compared exactly, and it is reset right
  // after the write.
  vx::SetLocalClock([] { return vx::DateTime{2026, 3, 5, 8, 7, 9}; });
  EXPECT_EQ(vx::InsertRecord(db_, "no_such_table", "([a]) values ('1')"), 0);
  vx::SetLocalClock(nullptr);
  auto records = LogRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0][0].data, "tester");
  EXPECT_EQ(records[0][1].data, vx::DateTimeText(vx::DateTime{2026, 3, 5, 8, 7, 9}));
  EXPECT_EQ(records[0][2].data, "对数据表no_such_table保存数据记录时操作错误！保存数据");
  ASSERT_EQ(port_.entries.size(), 1u);
  EXPECT_EQ(port_.entries[0].what, "error");
  EXPECT_EQ(port_.entries[0].text, "系统在执行存储中遇到了一个问题导致无法继续，请联系相关技术人员。");
  // rfind(..., 0) == 0 is a prefix test: the details start with the full insert statement built
  // from the table and values, and anything after it is not checked.
  EXPECT_EQ(port_.entries[0].details.rfind("insert into no_such_table ([a]) values ('1');", 0), 0u)
      << port_.entries[0].details;

  EXPECT_EQ(vx::UpdateRecords(db_, "no_such_table", "[a]='1'", "[ID]=1"), 0);
  ASSERT_EQ(LogRecords().size(), 2u);
  EXPECT_EQ(LogRecords()[1][2].data, "对数据表no_such_table改记录时操作错误！改数据记录");
  ASSERT_EQ(port_.entries.size(), 2u);
  EXPECT_EQ(port_.entries[1].details.rfind("update no_such_table set [a]='1' where [ID]=1;", 0), 0u);

  // A failed delete is only logged.
  EXPECT_EQ(vx::DeleteRecords(db_, "no_such_table", "[a]='1'"), 0);
  ASSERT_EQ(LogRecords().size(), 3u);
  EXPECT_EQ(LogRecords()[2][2].data, "删除数据表no_such_table条件数据记录时操作错误！条件：[a]='1'");
  // A failed delete adds a log record but no dialog, so entries stays at 2.
  EXPECT_EQ(port_.entries.size(), 2u);
}

TEST_F(SqlOperations, WithoutAnErrorLogTheFailureIsNotRecorded) {
  // With the log file removed, failures are not written at all and the file is not recreated,
  // though the dialog still appears.
  std::filesystem::remove(vx::ErrorLogPath());
  EXPECT_EQ(vx::InsertRecord(db_, "no_such_table", "([a]) values ('1')"), 0);
  EXPECT_FALSE(std::filesystem::exists(vx::ErrorLogPath()));
  EXPECT_EQ(port_.entries.size(), 1u);
}

TEST_F(SqlOperations, TableNamesMustPassTheIdentifierCheck) {
  // A table name carrying SQL is refused: the call returns 0, shows and logs one failure, and no
  // row reaches system_info.
  EXPECT_EQ(vx::InsertRecord(db_, "system_info ([项目]) values ('x');--", "values ('y')"), 0);
  EXPECT_EQ(port_.entries.size(), 1u);
  EXPECT_EQ(LogRecords().size(), 1u);
  EXPECT_EQ(vx::CountRecords(db_, "system_info"), "0");
  // Reads whose table list or key column carries extra SQL give an empty text.
  EXPECT_EQ(vx::SelectField(db_, "system_info s,system_info", "项目", "1=1"), "");
  EXPECT_EQ(vx::SelectFieldByKey(db_, "system_info", "项目", "项目]='x' or [ID", "1"), "");
}

TEST_F(SqlOperations, CountsAndExistence) {
  EXPECT_EQ(vx::CountRecords(db_, "system_setup"), "0");
  EXPECT_EQ(vx::RecordExists(db_, "system_setup", "[项目]='重量小数位'"), 0);
  ASSERT_EQ(vx::InsertRecord(db_, "system_setup", "([项目],[设置]) values ('重量小数位','2')"), 1);
  EXPECT_EQ(vx::LastAffectedRows(db_), 1);
  ASSERT_EQ(vx::InsertRecord(db_, "system_setup", "([项目],[设置]) values ('其他','x')"), 1);
  EXPECT_EQ(vx::CountRecords(db_, "system_setup"), "2");
  EXPECT_EQ(vx::CountRecords(db_, "system_setup", "[项目]='其他'"), "1");
  EXPECT_EQ(vx::RecordExists(db_, "system_setup", "[项目]='重量小数位'"), 1);
  // The failing count reads as "", which RecordExists treats as 0.
  EXPECT_EQ(vx::RecordExists(db_, "system_setup", "[no_such_column]='x'"), 0);  // count read as ""
  EXPECT_EQ(vx::CountRecords(db_, "no_such_table"), "");
  EXPECT_EQ(vx::SelectField(db_, "system_setup", "设置", "[项目]='重量小数位'"), "2");
  EXPECT_EQ(vx::SelectField(db_, "system_setup", "设置", "[项目]='none'"), "");
  // Failed reads show no dialog, unlike failed writes.
  EXPECT_TRUE(port_.entries.empty());  // reads report nothing
}

TEST_F(SqlOperations, SingleValueReadsAskTheEngineForOneRow) {
  // Three rows share the same item, so only the sent statement reveals that each read asks for a
  // single row.
  for (const char* v : {"a", "b", "c"})
    ASSERT_EQ(vx::InsertRecord(db_, "system_setup", "([项目],[设置]) values ('重量小数位'," + Quote(v) + ")"), 1);
  std::vector<std::string> sent;
  // The observer receives each statement text sent, and each read below must send exactly one,
  // ending in " limit 1".
  vx::SetStatementObserver([&sent](std::string_view text) { sent.emplace_back(text); });
  struct Read {
    const char* name;
    std::function<std::string()> read;
    const char* value;
  } reads[] = {
      {"SelectField",
       [&] {
         // The order by inside the condition makes the last inserted row, 'c', come first.
         return vx::test::Reached(
             vx::SelectField(db_, "system_setup", "设置", "[项目]='重量小数位' order by [ID] desc"));
       },
       "c"},
      {"SelectFieldByKey",
       [&] { return vx::test::Reached(vx::SelectFieldByKey(db_, "system_setup", "ID", "设置", "b")); }, "2"},
      {"CountRecords",
       [&] { return vx::test::Reached(vx::CountRecords(db_, "system_setup", "[设置]<>'a'")); }, "2"},
      {"ServerDateTime",
       [&] { return std::to_string(vx::test::Reached(vx::ServerDateTime(db_)).has_value()); }, "1"},
  };
  for (const Read& r : reads) {
    SCOPED_TRACE(r.name);
    sent.clear();
    EXPECT_EQ(r.read(), r.value);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].ends_with(" limit 1")) << sent[0];
  }
  vx::SetStatementObserver(nullptr);
}

TEST_F(SqlOperations, WritesTellHowManyRowsChanged) {
  for (const char* v : {"a", "b", "b"})
    ASSERT_EQ(vx::InsertRecord(db_, "system_col_limit",
                               "([用户名],[屏蔽字段名称]) values (" + Quote(v) + ",'x')"),
              1);
  // UpdateRecords returns 1 when the statement ran, not the row count; here two 'b' rows changed.
  EXPECT_EQ(vx::UpdateRecords(db_, "system_col_limit", "[屏蔽字段名称]='y'", "[用户名]='b'"), 1);
  EXPECT_EQ(vx::LastAffectedRows(db_), 2);
  // A compare-and-swap that lost: the statement ran, no row changed.
  EXPECT_EQ(vx::UpdateRecords(db_, "system_col_limit", "[屏蔽字段名称]='z'",
                              "[用户名]='a' and [屏蔽字段名称]='y'"),
            1);
  // Success is 1 while zero rows changed, so a compare-and-swap must check LastAffectedRows.
  EXPECT_EQ(vx::LastAffectedRows(db_), 0);
}

TEST_F(SqlOperations, DeleteWithoutConditionEmptiesTheTableButAnEmptyConditionRunsNothing) {
  for (const char* v : {"a", "b"})
    ASSERT_EQ(vx::InsertRecord(db_, "setup_sz", "([类型],[项目]) values ('科室'," + Quote(v) + ")"), 1);
  // An empty or blank condition is refused and logged as a failed delete with an empty condition,
  // with no dialog, and both rows stay.
  EXPECT_EQ(vx::DeleteRecords(db_, "setup_sz", std::string("")), 0);
  EXPECT_EQ(vx::DeleteRecords(db_, "setup_sz", std::string("  ")), 0);
  EXPECT_EQ(vx::CountRecords(db_, "setup_sz"), "2");
  auto records = LogRecords();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0][2].data, "删除数据表setup_sz条件数据记录时操作错误！条件：");
  EXPECT_TRUE(port_.entries.empty());

  EXPECT_EQ(vx::DeleteRecords(db_, "setup_sz", std::string("[项目]='a'")), 1);
  EXPECT_EQ(vx::CountRecords(db_, "setup_sz"), "1");
  // With no condition argument at all, the table is emptied.
  EXPECT_EQ(vx::DeleteRecords(db_, "setup_sz"), 1);
  EXPECT_EQ(vx::CountRecords(db_, "setup_sz"), "0");
}

TEST_F(SqlOperations, HostileValuesAreStoredAndReadBackExactly) {
  // Quotes, backslashes, comment markers, brackets, CRLF, characters outside the BMP, LIKE
  // wildcards, ODBC escape braces, a parameter marker and double quotes. Each value goes through
  // Quote and must read back byte for byte.
  const std::vector<std::string> values = {
      "it's", "''", "a\\b", "\\'", "\\", "--", "x'); delete from system_info; --", ";",
      "[项目]", "住院号：张三\r\n第二行", "𠀀𪚥", "%_!", "{fn now()}", "?", "\"q\""};
  for (const std::string& v : values) {
    SCOPED_TRACE(v);
    ASSERT_EQ(vx::InsertRecord(db_, "system_info",
                               "([项目],[项目值]) values (" + Quote(v) + "," + Quote(v + "值") + ")"),
              1)
        << (port_.entries.empty() ? "" : port_.entries.back().details);
    EXPECT_EQ(vx::SelectFieldByKey(db_, "system_info", "项目值", "项目", v), v + "值");
    EXPECT_EQ(vx::CountRecords(db_, "system_info", "[项目]=" + Quote(v)), "1");
  }
  // The total equals the number of values, so no value added extra rows or removed others.
  EXPECT_EQ(vx::CountRecords(db_, "system_info"), std::to_string(values.size()));

  // A long text comes back whole.
  std::string longText;
  while (longText.size() < 70000) longText += "提醒内容'\\;" + std::to_string(longText.size());
  ASSERT_EQ(vx::InsertRecord(db_, "list_tx", "([提醒编号],[提醒内容]) values ('1'," + Quote(longText) + ")"), 1);
  EXPECT_EQ(vx::SelectFieldByKey(db_, "list_tx", "提醒内容", "提醒编号", "1"), longText);
  // Texts that end at or just past the sizes a field is read in, with a
  // character of several bytes across the boundary.
  for (size_t bytes : {254u, 255u, 256u, 257u, 1277u, 1278u, 1279u, 1280u, 2302u}) {
    SCOPED_TRACE(bytes);
    // The total length is exactly bytes: bytes-4 letters, the three-byte UTF-8 character, then
    // 'b'. For 255, that is 251 letters, the character in bytes 252 to 254, and 'b' at byte 255.
    const std::string text = std::string(bytes - 4, 'a') + "项b";
    const std::string key = "L" + std::to_string(bytes);
    ASSERT_EQ(vx::InsertRecord(db_, "list_tx", "([提醒编号],[提醒内容]) values ('" + key + "'," + Quote(text) + ")"), 1);
    EXPECT_EQ(vx::SelectFieldByKey(db_, "list_tx", "提醒内容", "提醒编号", key), text);
  }

  // LIKE patterns match only the escaped value itself.
  EXPECT_EQ(vx::CountRecords(db_, "system_info",
                             "[项目] like " + Quote("%" + vx::EscapeLike("%_!") + "%") +
                                 vx::kLikeEscapeClause),
            "1");
}

TEST_F(SqlOperations, TheServerSumsAndDividesAmounts) {
  // The amounts are inserted as quoted texts, and their sum is 12.30 + 0.70 + 100 = 113.
  for (const char* amount : {"12.30", "0.70", "100"})
    ASSERT_EQ(vx::InsertRecord(db_, "jcb_sf_zy",
                               "([住院号],[收费项目],[金额],[处方号],[收费类型]) values ('Z1','X1'," +
                                   Quote(amount) + ",'C1','药品')"),
              1);
  ASSERT_EQ(vx::InsertRecord(db_, "list_dzcf_grd",
                             "([处方号],[类型],[收费项目编号],[单价]) values ('C1','药品','X1','0.5')"),
            1);
  vx::QueryResult sum = vx::test::Reached(
      vx::RunQuery(db_, "select sum([金额]) as [合计] from jcb_sf_zy where [住院号]='Z1';"));
  ASSERT_TRUE(sum.ok()) << sum.message();
  // The server's text is compared with a tolerance, so any text form of 113 passes.
  EXPECT_EQ(vx::CompareNumbers(vx::TextToNumber(sum.text("合计")), 113.0), 0) << sum.text("合计");
  vx::QueryResult q = vx::test::Reached(vx::RunQuery(
      db_, "select (jcb_sf_zy.[金额]/list_dzcf_grd.[单价]) as [数量] from jcb_sf_zy,list_dzcf_grd "
           "where list_dzcf_grd.[处方号]=jcb_sf_zy.[处方号] and jcb_sf_zy.[金额]='100';"));
  ASSERT_TRUE(q.ok()) << q.message();
  EXPECT_EQ(vx::CompareNumbers(vx::TextToNumber(q.text("数量")), 200.0), 0) << q.text("数量");
  // The amount column nobody writes reads as zero, never as an empty text.
  ASSERT_EQ(vx::InsertRecord(db_, "jcb_zy_yj", "([住院号],[收押金金额]) values ('Z1','50')"), 1);
  // 扣费金额 is never written for this row, yet it reads as a number equal to zero.
  const std::string unwritten =
      vx::test::Reached(vx::SelectFieldByKey(db_, "jcb_zy_yj", "扣费金额", "住院号", "Z1"));
  EXPECT_EQ(vx::CompareNumbers(vx::TextToNumber(unwritten), 0), 0);
}

TEST_F(SqlOperations, RolesComeFromTheAccountsWithTheBuiltInAdministratorFirst) {
  ASSERT_EQ(vx::InsertRecord(db_, "system_password",
                             "([登陆名],[角色策略],[帐号状态]) values ('alice','住院收费员','正常')"),
            1);
  EXPECT_EQ(vx::UserRole(db_, "alice"), "住院收费员");
  // Login lookup is case-sensitive for ordinary accounts.
  EXPECT_EQ(vx::UserRole(db_, "ALICE"), "");  // the login is looked up as typed
  EXPECT_EQ(vx::UserRole(db_, "bob"), "");
  // The built-in administrator login matches in any case and gets the administrator role whatever
  // role the stored user info names.
  for (const char* admin : {"tovrisk", "TOVRISK", "TovRisk"}) {
    EXPECT_EQ(vx::UserRole(db_, admin), "管理员");
    folder_.WriteUserInfo(admin, "stored role");
    EXPECT_EQ(vx::CurrentUserRole(&db_), "管理员");
    EXPECT_EQ(vx::CurrentUserRole(), "管理员");
  }
  folder_.WriteUserInfo("alice", "stored role");
  EXPECT_EQ(vx::CurrentUserRole(&db_), "住院收费员");
  // For an ordinary login, the role comes from the database when a connection is passed and from
  // the stored user info without one.
  EXPECT_EQ(vx::CurrentUserRole(), "stored role");

  // An empty administrator login setting turns the built-in login off.
  ASSERT_TRUE(vx::IniWrite(vx::ProgramPath("sysset.ini"), "security", "admin_login", ""));
  EXPECT_EQ(vx::UserRole(db_, "tovrisk"), "");
  ASSERT_TRUE(vx::IniWrite(vx::ProgramPath("sysset.ini"), "security", "admin_login", "Chief"));
  EXPECT_EQ(vx::UserRole(db_, "chief"), "管理员");
  EXPECT_EQ(vx::UserRole(db_, "tovrisk"), "");
}

TEST_F(SqlOperations, ServerClockParts) {
  std::optional<vx::DateTime> now = vx::test::Reached(vx::ServerDateTime(db_));
  // Part 1 gives today at midnight, part 2 gives the time of day on the fixed date 1000-01-01, and
  // part 9 gives a date-time in the current year.
  std::optional<vx::DateTime> today = vx::test::Reached(vx::ServerDateTime(db_, 1));
  std::optional<vx::DateTime> time = vx::test::Reached(vx::ServerDateTime(db_, 2));
  std::optional<vx::DateTime> sys = vx::test::Reached(vx::ServerDateTime(db_, 9));
  ASSERT_TRUE(now && today && time && sys);
  EXPECT_GE(now->year, 2020);
  EXPECT_EQ(today->year, now->year);
  EXPECT_EQ(today->hour + today->minute + today->second, 0);
  EXPECT_EQ(time->year, 1000);
  EXPECT_EQ(time->month, 1);
  EXPECT_EQ(time->day, 1);
  // The gap in seconds between two readings of the time of day; two minutes allows for the time
  // between calls.
  long long seconds = (time->hour * 60 + time->minute) * 60 + time->second -
                      ((now->hour * 60 + now->minute) * 60 + now->second);
  EXPECT_LE(std::llabs(seconds), 120) << "the time of day follows the server clock";
  EXPECT_EQ(sys->year, now->year);
}

TEST_F(SqlOperations, ObjectTablesAndResultRows) {
  ASSERT_EQ(vx::InsertRecord(db_, "system_dx", "([对象名称],[数据表]) values ('病床','dx_bc')"), 1);
  EXPECT_EQ(vx::ObjectDataTable(db_, "病床"), "dx_bc");
  EXPECT_EQ(vx::ObjectDataTable(db_, "员工"), "");
  // Gives 1 for a result with rows, and 0 for an empty result or a failed query.
  EXPECT_EQ(vx::RecordsetHasRows(vx::test::Reached(vx::RunQuery(db_, "select * from system_dx"))), 1);
  EXPECT_EQ(vx::RecordsetHasRows(vx::test::Reached(vx::RunQuery(db_, "select * from system_dx where [ID]=0"))), 0);
  EXPECT_EQ(vx::RecordsetHasRows(vx::test::Reached(vx::RunQuery(db_, "select * from no_such_table"))), 0);
}

TEST_F(SqlOperations, ATransactionKeepsAllOrNothing) {
  ASSERT_EQ(vx::InsertRecord(db_, "system_info", "([项目],[项目值]) values ('a','1')"), 1);
  auto count = [&] { return vx::CountRecords(db_, "system_info"); };
  const struct {
    const char* name;
    bool failingStatement;
    bool commit;
    const char* rowsAfter;
  } cases[] = {
      {"committed", false, true, "3"},
      {"rolled back", false, false, "1"},
      {"a statement failed: the commit refuses", true, true, "1"},
  };
  // Each case first resets the table to the single row 'a' with value 1, using plain statements
  // outside any transaction.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vx::RunStatement(db_, "delete from system_info where [项目]<>'a'");
    vx::RunStatement(db_, "update system_info set [项目值]='1'");
    ASSERT_TRUE(vx::BeginTransaction(db_)) << vx::LastDatabaseMessage(db_);
    EXPECT_FALSE(vx::BeginTransaction(db_));  // one at a time
    EXPECT_EQ(vx::InsertRecord(db_, "system_info", "([项目],[项目值]) values ('b','2')"), 1);
    EXPECT_EQ(vx::UpdateRecords(db_, "system_info", "[项目值]='9'", "[项目]='a'"), 1);
    EXPECT_EQ(vx::InsertRecord(db_, "system_info", "([项目],[项目值]) values ('c','3')"), 1);
    // Inside the transaction, the ID of 'c' is read back through the same connection.
    const auto id = vx::LastInsertedId(db_);
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(vx::SelectFieldByKey(db_, "system_info", "项目", "ID", std::to_string(*id)), "c");
    if (c.failingStatement) {
      // A failed statement marks the transaction as failed, so the commit returns false and the
      // rows fall back to the single 'a'.
      EXPECT_FALSE(vx::RunStatement(db_, "select * from no_such_table").ok);
    }
    EXPECT_EQ(vx::TransactionFailed(db_), c.failingStatement);
    EXPECT_EQ(c.commit ? vx::CommitTransaction(db_) : vx::RollbackTransaction(db_),
              !c.failingStatement);
    EXPECT_FALSE(vx::InTransaction(db_));
    EXPECT_EQ(count(), c.rowsAfter);
    EXPECT_EQ(vx::SelectFieldByKey(db_, "system_info", "项目值", "项目", "a"),
              std::string(c.rowsAfter) == "3" ? "9" : "1");
  }
  // Outside a transaction every statement commits on its own again.
  vx::DatabaseRef other;
  ASSERT_EQ(vx::ConnectDatabase(other), 1);
  EXPECT_EQ(vx::InsertRecord(db_, "system_info", "([项目],[项目值]) values ('d','4')"), 1);
  EXPECT_EQ(vx::SelectFieldByKey(other, "system_info", "项目值", "项目", "d"), "4");
}

// Two workstations change the same value by compare-and-swap inside their
// transactions: the second (another process) waits for the first (a lock,
// never a failure) and then changes nothing, because the value it expected
// is gone. The first commits only once the second is seen waiting.
TEST_F(SqlOperations, ASecondTransactionWaitsAndThenFindsTheValueChanged) {
  ASSERT_EQ(vx::InsertRecord(db_, "system_info", "([项目],[项目值]) values ('serial','5')"), 1);
  // Runs in another process. report sends lines that the test reads with NextLine, and the
  // returned string is what Result gives.
  vx::test::OtherWorkstation second([](const vx::test::OtherWorkstation::Report& report) {
    vx::DatabaseRef db;
    if (vx::ConnectDatabase(db) != 1) return std::string("no connection");
    report("beginning");
    if (!vx::BeginTransaction(db)) return "begin failed: " + vx::LastDatabaseMessage(db);
    // Returns 1 when the statement runs, even if it changed no row.
    if (vx::UpdateRecords(db, "system_info", "[项目值]='6'", "[项目]='serial' and [项目值]='5'") != 1)
      return "update failed: " + vx::LastDatabaseMessage(db);
    const long long rows = vx::LastAffectedRows(db);
    return std::to_string(rows) + (vx::CommitTransaction(db) ? " committed" : " not committed");
  });
  ASSERT_TRUE(vx::BeginTransaction(db_));
  ASSERT_EQ(vx::UpdateRecords(db_, "system_info", "[项目值]='6'", "[项目]='serial' and [项目值]='5'"), 1);
  ASSERT_EQ(vx::LastAffectedRows(db_), 1);
  // Started only after db_ holds the row through its own update.
  second.Start();
  ASSERT_EQ(second.NextLine(), "beginning");
  // Waits until the other process is blocked on the lock, so the commit below is what releases it.
  ASSERT_TRUE(vx::test::WaitUntilWaitingForALock(folder_, second)) << second.Result();
  EXPECT_TRUE(vx::CommitTransaction(db_));
  // Once the first commit stored 6, the second update matched no row, changed nothing and
  // committed.
  EXPECT_EQ(second.Result(), "0 committed");
  EXPECT_EQ(vx::SelectFieldByKey(db_, "system_info", "项目值", "项目", "serial"), "6");
  EXPECT_TRUE(port_.entries.empty());
}

TEST_F(SqlOperations, AWriteActionShowsWhatStoppedItOnlyAfterTheRollback) {
  int hookRuns = 0;
  // The hook receives the connection for each write action; the three actions below bring it to 3.
  vx::SetWriteActionHook([&](vx::DatabaseRef&) { ++hookRuns; });
  auto insert = [&](const char* table, const char* value) {
    return vx::InsertRecord(db_, table, std::string("([项目],[项目值]) values ('k',") + Quote(value) + ")");
  };
  auto rows = [&] { return vx::CountRecords(db_, "system_info"); };
  // A failed write whose result the action ignores still stops it; its dialog
  // comes once the transaction is over, and only the first failure shows.
  bool dialogDuringAction = false;
  // The action ignores its inserts' results, yet a failed insert still makes the action Failed.
  // Its dialog waits until the rollback, only the first failure's dialog shows, and both failures
  // are logged.
  EXPECT_EQ(vx::RunWriteAction(db_, [&] {
              insert("system_info", "1");
              insert("no_such_table", "2");
              insert("no_such_table", "3");
              dialogDuringAction = !port_.entries.empty();
              return vx::WriteStep::Keep();
            }),
            vx::WriteActionResult::Failed);
  EXPECT_FALSE(dialogDuringAction);
  ASSERT_EQ(port_.entries.size(), 1u);
  EXPECT_EQ(port_.entries[0].what, "error");
  EXPECT_NE(port_.entries[0].details.find("no_such_table"), std::string::npos);
  // The rollback also removed the successful first insert.
  EXPECT_EQ(rows(), "0");
  EXPECT_EQ(LogRecords().size(), 2u);  // every failure is logged
  port_.entries.clear();

  // Refuse rolls back and shows the given text as a message.
  EXPECT_EQ(vx::RunWriteAction(db_, [&] {
              insert("system_info", "1");
              return vx::WriteStep::Refuse("您好，数据已变动！谢谢！");
            }),
            vx::WriteActionResult::Refused);
  ASSERT_EQ(port_.entries.size(), 1u);
  EXPECT_EQ(port_.entries[0].text, "您好，数据已变动！谢谢！");
  EXPECT_EQ(rows(), "0");
  port_.entries.clear();

  // Written(true) commits the insert.
  EXPECT_EQ(vx::RunWriteAction(db_, [&] { return vx::WriteStep::Written(insert("system_info", "1") == 1); }),
            vx::WriteActionResult::Committed);
  EXPECT_EQ(rows(), "1");
  EXPECT_TRUE(port_.entries.empty());
  EXPECT_EQ(hookRuns, 3);
  vx::SetWriteActionHook(nullptr);
}

TEST_F(SqlOperations, AnUpdateMeantForOneRowThatChangesSeveralIsAFailedWrite) {
  for (const char* row : {"('a','1')", "('a','2')", "('b','3')"})
    ASSERT_EQ(vx::InsertRecord(db_, "system_info", std::string("([项目],[项目值]) values ") + row), 1);
  int one = 0, none = 0, several = 0;
  // UpdateOneRecord gives 1 for one changed row, 0 for none, and -1 when several changed. The -1
  // fails the action, so the rollback undoes even the single-row update to 'b'.
  EXPECT_EQ(vx::RunWriteAction(db_, [&] {
              one = vx::UpdateOneRecord(db_, "system_info", "[项目值]='9'", "[项目]='b'");
              none = vx::UpdateOneRecord(db_, "system_info", "[项目值]='9'", "[项目]='c'");
              several = vx::UpdateOneRecord(db_, "system_info", "[项目值]='9'", "[项目]='a'");
              return vx::WriteStep::Keep();
            }),
            vx::WriteActionResult::Failed);
  EXPECT_EQ(one, 1);
  EXPECT_EQ(none, 0);
  EXPECT_EQ(several, -1);
  EXPECT_EQ(vx::CountRecords(db_, "system_info", "[项目值]='9'"), "0");
  ASSERT_EQ(port_.entries.size(), 1u);
  EXPECT_NE(port_.entries[0].details.find("2 rows changed"), std::string::npos)
      << port_.entries[0].details;
  // One log record, for the several-row update; the update that matched no row is not a failure.
  EXPECT_EQ(LogRecords().size(), 1u);
}

}  // namespace
