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

namespace {

size_t KeptStatements(const vx::DatabaseRef& ref) {
  size_t kept = 0;
  for (size_t i = 0; i < vx::kPreparedQueries; ++i) kept += ref.preparedHandles[i] != nullptr;
  return kept;
}

TEST_F(SqliteFile, PreparedQueriesAreKeptWithTheConnectionAndFreedWithIt) {
  ASSERT_TRUE(vx::RunStatement(a_, "insert into t ([Name],[项目]) values ('a','甲'),('b','乙'),('b','丙')").ok);
  // More texts than the connection keeps: each still gives its own rows,
  // with parameters as texts (a quote in one is only a character).
  for (int round = 0; round < 2; ++round) {
    for (size_t n = 0; n < vx::kPreparedQueries + 2; ++n) {
      SCOPED_TRACE(n);
      const vx::QueryResult r = vx::RunPreparedQuery(
          a_, "select [项目], " + std::to_string(n) + " from t where [Name]=? order by [ID]", {"b"});
      ASSERT_TRUE(r.ok()) << r.message();
      ASSERT_EQ(r.rowCount(), 2u);
      EXPECT_EQ(r.row(1)[0], "丙");
      EXPECT_EQ(r.row(1)[1], std::to_string(n));
    }
  }
  EXPECT_EQ(KeptStatements(a_), vx::kPreparedQueries);
  EXPECT_EQ(vx::RunPreparedQuery(a_, "select count(*) from t where [Name]=?", {"x' or '1'='1"}).row(0)[0], "0");
  // A statement the engine refuses is not kept; the connection's others are.
  EXPECT_FALSE(vx::RunPreparedQuery(a_, "select * from nosuch where [Name]=?", {"a"}).ok());
  EXPECT_EQ(KeptStatements(a_), vx::kPreparedQueries - 1);
  vx::CloseDatabase(a_);
  EXPECT_EQ(KeptStatements(a_), 0u);
  for (size_t i = 0; i < vx::kPreparedQueries; ++i) EXPECT_EQ(a_.preparedTexts[i], nullptr);
  // Open again: prepared anew on the new connection.
  ASSERT_TRUE(vx::OpenDatabase(a_, connection_));
  EXPECT_EQ(vx::RunPreparedQuery(a_, "select count(*) from t where [Name]=?", {"b"}).row(0)[0], "2");
}

}  // namespace
