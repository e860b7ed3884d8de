#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/odbc/database_ref.h"
#include "platform/odbc/odbc_connection.h"
#include "platform/odbc/odbc_result.h"
#include "tests/support/answer_matchers.h"

namespace {

class SqliteFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vx_odbc_XXXXXX";
    dir_ = mkdtemp(tmpl);
    connection_ = "DRIVER={SQLite3};Database=" + dir_ + "/t.db;Timeout=5000;";
    ASSERT_TRUE(vx::OpenDatabase(a_, connection_)) << vx::LastDatabaseMessage(a_);
    ASSERT_TRUE(vx::RunStatement(a_, "create table t ([ID] integer primary key autoincrement, "
                                     "[Name] text not null default '', [项目] text, [memo] text)")
                    .ok);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string dir_, connection_;
  vx::DatabaseRef a_;
};

TEST_F(SqliteFile, LearnsTheEngineAndCountsChangedRows) {
  EXPECT_EQ(vx::DatabaseDbms(a_), vx::Dbms::SQLite);
  ASSERT_TRUE(vx::RunStatement(a_, "insert into t ([Name]) values ('a'),('b'),('b')").ok);
  EXPECT_EQ(vx::LastAffectedRows(a_), 3);
  vx::ExecResult r = vx::RunStatement(a_, "update t set [Name]='c' where [Name]='b'");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.affectedRows, 2);
  r = vx::RunStatement(a_, "update t set [Name]='c' where [Name]='none'");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.affectedRows, 0);
  r = vx::RunStatement(a_, "update nosuch set [Name]='c'");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("nosuch"), std::string::npos);
  EXPECT_EQ(vx::LastAffectedRows(a_), -1);
}

TEST_F(SqliteFile, ReadsFieldsByNameOrPositionAndLongTextsWhole) {
  std::string longText;
  for (int i = 0; longText.size() < 100000; ++i) longText += "住院" + std::to_string(i) + ";";
  ASSERT_TRUE(vx::RunStatement(a_, "insert into t ([Name],[项目],[memo]) values ('x','值','" +
                                       longText + "')")
                  .ok);
  vx::QueryResult q = vx::test::Reached(vx::RunQuery(a_, "select * from t"));
  ASSERT_TRUE(q.ok());
  ASSERT_EQ(q.rowCount(), 1u);
  EXPECT_EQ(q.text("NAME"), "x");   // ASCII names without regard to case
  EXPECT_EQ(q.text("项目"), "值");  // other names exactly
  EXPECT_EQ(q.field("memo"), longText);
  EXPECT_EQ(q.text(size_t{1}), "x");
  EXPECT_EQ(q.field("nosuch"), std::nullopt);
  EXPECT_FALSE(q.moveNext());
  EXPECT_EQ(q.text("NAME"), "");
}

// A result is read (whether it succeeded, its rows, its fields, its cursor)
// only after asking whether it reached the database, also when it did: a
// caller that forgot to ask ends the program in every test that runs it.
// What was asked goes with a copy of the result.
TEST_F(SqliteFile, AResultIsReadOnlyAfterAskingWhetherItReachedTheDatabase) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ASSERT_TRUE(vx::RunStatement(a_, "insert into t ([Name]) values ('a')").ok);
  vx::QueryResult rows = vx::RunQuery(a_, "select [Name] from t");
  EXPECT_DEATH(rows.ok(), "read rule broken");
  EXPECT_DEATH(rows.rowCount(), "read rule broken");
  EXPECT_DEATH(rows.text("Name"), "read rule broken");
  EXPECT_DEATH(rows.moveNext(), "read rule broken");
  EXPECT_FALSE(rows.unreachable());
  const vx::QueryResult copy = rows;
  EXPECT_TRUE(copy.ok());
  EXPECT_EQ(copy.text("Name"), "a");
  EXPECT_FALSE(rows.moveNext());
}

TEST_F(SqliteFile, SeveralConnectionsAtOnce) {
  vx::DatabaseRef b;
  ASSERT_TRUE(vx::OpenDatabase(b, connection_));
  ASSERT_TRUE(vx::RunStatement(a_, "insert into t ([Name]) values ('from a')").ok);
  vx::QueryResult q = vx::test::Reached(vx::RunQuery(b, "select [Name], [项目] from t"));
  ASSERT_EQ(q.rowCount(), 1u);
  EXPECT_EQ(q.text("name"), "from a");
  EXPECT_EQ(q.field("项目"), std::nullopt);  // NULL
  vx::CloseDatabase(b);
  EXPECT_TRUE(vx::test::Reached(vx::RunQuery(a_, "select 1")).ok());
}

TEST_F(SqliteFile, AnotherModuleWorksThroughTheConnectionRef) {
  vx::DatabaseRef* shared = vx::ResolveConnectionRef(vx::ConnectionRefText(a_));
  ASSERT_EQ(shared, &a_);
  EXPECT_TRUE(vx::RunStatement(*shared, "insert into t ([Name]) values ('m')").ok);
  EXPECT_EQ(vx::LastAffectedRows(a_), 1);
}

}  // namespace

namespace {

TEST_F(SqliteFile, PreparedQueriesGiveTheirOwnRowsAndFollowTheTables) {
  ASSERT_TRUE(vx::RunStatement(a_, "insert into t ([Name],[项目]) values ('a','甲'),('b','乙'),('b','丙')").ok);
  // More texts than a connection keeps prepared: each still gives its own
  // rows, with parameters as texts (a quote in one is only a character).
  for (int round = 0; round < 2; ++round) {
    for (size_t n = 0; n < 12; ++n) {
      SCOPED_TRACE(n);
      const vx::QueryResult r = vx::test::Reached(vx::RunPreparedQuery(
          a_, "select [项目], " + std::to_string(n) + " from t where [Name]=? order by [ID]", {"b"}));
      ASSERT_TRUE(r.ok()) << r.message();
      ASSERT_EQ(r.rowCount(), 2u);
      EXPECT_EQ(r.row(1)[0], "丙");
      EXPECT_EQ(r.row(1)[1], std::to_string(n));
    }
  }
  EXPECT_EQ(
      vx::test::Reached(vx::RunPreparedQuery(a_, "select count(*) from t where [Name]=?", {"x' or '1'='1"}))
          .row(0)[0],
      "0");

  // A query of a table that is not there fails; once the table is there the
  // same text gives its rows. A table replaced under a kept query gives the
  // new table's rows.
  const std::string later = "select [v] from later where [k]=?";
  EXPECT_FALSE(vx::test::Reached(vx::RunPreparedQuery(a_, later, {"1"})).ok());
  ASSERT_TRUE(vx::RunStatement(a_, "create table later ([k] text, [v] text)").ok);
  ASSERT_TRUE(vx::RunStatement(a_, "insert into later values ('1','first')").ok);
  EXPECT_EQ(vx::test::Reached(vx::RunPreparedQuery(a_, later, {"1"})).row(0)[0], "first");
  ASSERT_TRUE(vx::RunStatement(a_, "drop table later").ok);
  ASSERT_TRUE(vx::RunStatement(a_, "create table later ([v] text, [k] text)").ok);
  ASSERT_TRUE(vx::RunStatement(a_, "insert into later values ('second','1')").ok);
  const vx::QueryResult replaced = vx::test::Reached(vx::RunPreparedQuery(a_, later, {"1"}));
  ASSERT_TRUE(replaced.ok()) << replaced.message();
  EXPECT_EQ(replaced.row(0)[0], "second");

  // Closed and opened again: the same texts run on the new connection.
  vx::CloseDatabase(a_);
  EXPECT_FALSE(vx::test::Reached(vx::RunPreparedQuery(a_, later, {"1"})).ok());
  ASSERT_TRUE(vx::OpenDatabase(a_, connection_));
  EXPECT_EQ(vx::test::Reached(vx::RunPreparedQuery(a_, "select count(*) from t where [Name]=?", {"b"})).row(0)[0], "2");
  EXPECT_EQ(vx::test::Reached(vx::RunPreparedQuery(a_, later, {"1"})).row(0)[0], "second");
}

}  // namespace
