// A form's tables, single-field queries, column sums and the user's terminal,
// on the engine chosen by VX_TEST_ENGINE.
#include <gtest/gtest.h>

#include "inpatient/record_access.h"
#include "platform/odbc/odbc_connection.h"
#include "platform/odbc/odbc_result.h"
#include "platform/ui/message_port.h"
#include "shared/database_connection.h"
#include "tests/support/answer_matchers.h"
#include "tests/support/test_engine.h"

namespace {

// Fixture whose members build in declaration order: the engine folder, then the connection, then
// the message port, and last the scope that installs that port, so the scope is destroyed before
// the port it refers to.
class RecordAccess : public ::testing::Test {
 protected:
  void SetUp() override {
    VX_REQUIRE_ENGINE(folder_);
    // ConnectDatabase answers 1 on success; on any other answer the engine's last message explains
    // why.
    ASSERT_EQ(vx::ConnectDatabase(db_), 1) << vx::LastDatabaseMessage(db_);
    Exec("insert into setup_biaodan ([表单名称],[库],[表]) values "
         "('住院费用核算','list_sf_zy_hs','list_sf_zy_hs_grd')");
    // A form row whose 库 carries a second statement and whose 表 contains a space, so neither is a
    // table name and both lookups must refuse it.
    Exec("insert into setup_biaodan ([表单名称],[库],[表]) values "
         "('坏表单','list_zydj; drop table list_zydj','x y')");
    // Header HS1 has 核算金额 10; the detail lines hold 12.5 and 7.25 for HS1/ZY1 and 100 for HS2/ZY2.
    Exec("insert into list_sf_zy_hs ([住院费用核算号],[住院号],[核算金额]) values ('HS1','ZY1','10')");
    Exec("insert into list_sf_zy_hs_grd ([住院费用核算号],[住院号],[金额]) values ('HS1','ZY1','12.5')");
    Exec("insert into list_sf_zy_hs_grd ([住院费用核算号],[住院号],[金额]) values ('HS1','ZY1','7.25')");
    Exec("insert into list_sf_zy_hs_grd ([住院费用核算号],[住院号],[金额]) values ('HS2','ZY2','100')");
  }
  // ASSERT_TRUE inside a void helper returns only from Exec, so a failed insert is reported but
  // the calling SetUp goes on.
  void Exec(const std::string& sql) { ASSERT_TRUE(vx::RunStatement(db_, sql).ok) << sql; }

  vx::test::EngineFolder folder_;
  vx::DatabaseRef db_;
  vx::ScriptedMessagePort port_;
  vx::ScopedMessagePort scope_{port_};
};

TEST_F(RecordAccess, FormTablesComeFromTheFormsRowAndMustBeTableNames) {
  EXPECT_EQ(vx::test::Reached(vx::FormTable(db_, "住院费用核算")), "list_sf_zy_hs");
  EXPECT_EQ(vx::test::Reached(vx::FormDetailTable(db_, "住院费用核算")), "list_sf_zy_hs_grd");
  EXPECT_EQ(vx::test::Reached(vx::FormTable(db_, "没有的表单")), "");
  EXPECT_EQ(vx::test::Reached(vx::FormTable(db_, "坏表单")), "");
  EXPECT_EQ(vx::test::Reached(vx::FormDetailTable(db_, "坏表单")), "");
  // Refusals, including the unknown and the malformed forms, put nothing on the message port.
  EXPECT_TRUE(port_.entries.empty());
}

TEST_F(RecordAccess, FirstFieldOfAQueryOrEmpty) {
  EXPECT_EQ(vx::test::Reached(
                vx::QueryFirstField(db_, "select * from list_sf_zy_hs_grd where [住院号]='ZY2'", "金额")),
            "100");
  // No matching row and a missing table both answer the empty text, with no message (checked
  // below).
  EXPECT_EQ(vx::test::Reached(vx::QueryFirstField(db_, "select * from list_sf_zy_hs_grd where [住院号]='ZY9'", "金额")), "");
  EXPECT_EQ(vx::test::Reached(vx::QueryFirstField(db_, "select * from no_such_table", "金额")), "");
  // Joined tables: the fields are those of the first table.
  EXPECT_EQ(vx::test::Reached(
                vx::SelectRowsWhere(db_, "list_sf_zy_hs", "list_sf_zy_hs, list_sf_zy_hs_grd", "核算金额",
                                    "list_sf_zy_hs.[住院费用核算号]=list_sf_zy_hs_grd.[住院费用核算号] "
                                    "and list_sf_zy_hs_grd.[金额]='7.25'")),
            "10");
  // The table list carries a second statement, so the query is refused and the answer is empty
  // rather than the header's 10.
  EXPECT_EQ(vx::test::Reached(vx::SelectRowsWhere(db_, "list_sf_zy_hs", "list_sf_zy_hs;delete from x", "核算金额", "1=1")),
            "");
  EXPECT_TRUE(port_.entries.empty());
}

// Worked sums: all three lines give 12.5 + 7.25 + 100 = 119.75, and only ZY1 gives 12.5 + 7.25 =
// 19.75. No matching row, a missing table and a column name that closes its bracket all give 0.
TEST_F(RecordAccess, ColumnSumsWithAndWithoutCondition) {
  // 金额 of the charge lines is a column the server sums (a decimal number
  // on the server engines).
  Exec("insert into jcb_sf_zy ([住院号],[金额]) values ('ZY1','12.5')");
  Exec("insert into jcb_sf_zy ([住院号],[金额]) values ('ZY1','7.25')");
  Exec("insert into jcb_sf_zy ([住院号],[金额]) values ('ZY2','100')");
  EXPECT_DOUBLE_EQ(vx::test::Reached(vx::SumColumn(db_, "jcb_sf_zy", "金额")), 119.75);
  EXPECT_DOUBLE_EQ(vx::test::Reached(vx::SumColumn(db_, "jcb_sf_zy", "金额", "[住院号]='ZY1'")), 19.75);
  EXPECT_DOUBLE_EQ(vx::test::Reached(vx::SumColumn(db_, "jcb_sf_zy", "金额", "[住院号]='ZY9'")), 0);
  EXPECT_DOUBLE_EQ(vx::test::Reached(vx::SumColumn(db_, "no_such_table", "金额")), 0);
  EXPECT_DOUBLE_EQ(vx::test::Reached(vx::SumColumn(db_, "jcb_sf_zy", "金额]) from x;--")), 0);
}

TEST_F(RecordAccess, TerminalOfTheSignedInLogin) {
  // Signed in as tester, whose dx_jt_grd row below points at JT02; JT01 has no login row, so it is
  // never the answer.
  EXPECT_EQ(vx::test::Reached(vx::TerminalNumberOfUser(db_)), "");  // 机台 not registered
  Exec("insert into system_dx ([对象名称],[数据表]) values ('机台','dx_jt')");
  Exec("insert into dx_jt ([机台编号],[机台名称]) values ('JT01','收费一')");
  Exec("insert into dx_jt ([机台编号],[机台名称]) values ('JT02','收费二')");
  Exec("insert into dx_jt_grd ([机台编号],[帐号]) values ('JT02','tester')");
  // The doubled quote stores the login o'brien; looking it up proves the login is quoted, and JT09
  // has no dx_jt row, so the answer is empty.
  Exec("insert into dx_jt_grd ([机台编号],[帐号]) values ('JT09','o''brien')");  // no terminal row
  EXPECT_EQ(vx::test::Reached(vx::TerminalNumberOfUser(db_)), "JT02");
  EXPECT_EQ(vx::test::Reached(vx::TerminalNumberOfLogin(db_, "o'brien")), "");
  // Switching the signed-in login to one with no dx_jt_grd row makes the user's terminal empty
  // again.
  folder_.WriteUserInfo("nobody");
  EXPECT_EQ(vx::test::Reached(vx::TerminalNumberOfUser(db_)), "");
}

}  // namespace
