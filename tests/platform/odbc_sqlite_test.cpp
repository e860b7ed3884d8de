#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/odbc/database_ref.h"
#include "platform/odbc/odbc_connection.h"
#include "platform/odbc/odbc_result.h"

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
  vx::QueryResult q = vx::RunQuery(a_, "select * from t");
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

TEST_F(SqliteFile, SeveralConnectionsAtOnce) {
  vx::DatabaseRef b;
  ASSERT_TRUE(vx::OpenDatabase(b, connection_));
  ASSERT_TRUE(vx::RunStatement(a_, "insert into t ([Name]) values ('from a')").ok);
  vx::QueryResult q = vx::RunQuery(b, "select [Name], [项目] from t");
  ASSERT_EQ(q.rowCount(), 1u);
  EXPECT_EQ(q.text("name"), "from a");
  EXPECT_EQ(q.field("项目"), std::nullopt);  // NULL
  vx::CloseDatabase(b);
  EXPECT_TRUE(vx::RunQuery(a_, "select 1").ok());
}

TEST_F(SqliteFile, AnotherModuleWorksThroughTheConnectionRef) {
  vx::DatabaseRef* shared = vx::ResolveConnectionRef(vx::ConnectionRefText(a_));
  ASSERT_EQ(shared, &a_);
  EXPECT_TRUE(vx::RunStatement(*shared, "insert into t ([Name]) values ('m')").ok);
  EXPECT_EQ(vx::LastAffectedRows(a_), 1);
}

}  // namespace
