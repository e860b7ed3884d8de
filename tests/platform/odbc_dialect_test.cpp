#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include "platform/odbc/answer.h"
#include "platform/odbc/database_ref.h"
#include "platform/odbc/dialect.h"
#include "platform/odbc/odbc_connection.h"
#include "platform/odbc/odbc_result.h"

namespace {

using vx::AdaptStatement;
using vx::Dbms;

struct Case {
  const char* sql;
  const char* sqlite;
  const char* postgresql;
  const char* mariadb;
};

// Statements of the system's dialect and what each engine runs.
const Case kCases[] = {
    {"select * from system_info where [项目]='企业名称';",
     "select * from system_info where [项目]='企业名称';",
     "select * from system_info where \"项目\"='企业名称';",
     "select * from system_info where `项目`='企业名称';"},
    // Brackets, quotes and clock names inside a text stay as they are.
    {"update t set [备注]='[x] now() it''s [y]' where [ID]=3;",
     "update t set [备注]='[x] now() it''s [y]' where [ID]=3;",
     "update t set \"备注\"='[x] now() it''s [y]' where \"ID\"=3;",
     "update t set `备注`='[x] now() it''s [y]' where `ID`=3;"},
    // A backslash is an ordinary character and never ends a text.
    {"insert into t ([a],[b]) values ('c:\\','[z]');",
     "insert into t ([a],[b]) values ('c:\\','[z]');",
     "insert into t (\"a\",\"b\") values ('c:\\','[z]');",
     "insert into t (`a`,`b`) values ('c:\\','[z]');"},
    {"select now()", "select datetime('now','localtime')", "select now()", "select now()"},
    {"select curdate()", "select date('now','localtime')", "select current_date",
     "select curdate()"},
    {"select curtime()", "select time('now','localtime')", "select localtime(0)",
     "select curtime()"},
    {"select SYSDATE( )", "select datetime('now','localtime')", "select localtimestamp(0)",
     "select SYSDATE( )"},
    {"select now( 3 ), now(4)", "select strftime('%Y-%m-%d %H:%M:%f','now','localtime'), now(4)",
     "select cast(clock_timestamp() as timestamp(3)), now(4)", "select now( 3 ), now(4)"},
    // Only whole function names are clock functions.
    {"select mynow(), now_x from t", "select mynow(), now_x from t",
     "select mynow(), now_x from t", "select mynow(), now_x from t"},
    {"select count(D.[ID]) as [总行数] from a D,b T where D.[x]=T.[y] order by D.[z]",
     "select count(D.[ID]) as [总行数] from a D,b T where D.[x]=T.[y] order by D.[z]",
     "select count(D.\"ID\") as \"总行数\" from a D,b T where D.\"x\"=T.\"y\" order by D.\"z\"",
     "select count(D.`ID`) as `总行数` from a D,b T where D.`x`=T.`y` order by D.`z`"},
    // A quote character inside a bracketed name cannot end the name.
    {"select [a\"b`c] from t", "select [a\"b`c] from t", "select \"a\"\"b`c\" from t",
     "select `a\"b``c` from t"},
    // An unterminated text runs to the end; the engine refuses it.
    {"select '[a]", "select '[a]", "select '[a]", "select '[a]"},
};

TEST(Dialect, RewritesEachStatementForEachEngine) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(AdaptStatement(c.sql, Dbms::SQLite), c.sqlite);
    EXPECT_EQ(AdaptStatement(c.sql, Dbms::PostgreSQL), c.postgresql);
    EXPECT_EQ(AdaptStatement(c.sql, Dbms::MariaDB), c.mariadb);
    EXPECT_EQ(AdaptStatement(c.sql, Dbms::Unknown), c.sql);
  }
}

TEST(Dialect, AFirstRowReadAsksForOneRowWhereTheStatementTakesALimit) {
  struct LimitCase {
    const char* sql;
    const char* limited;  // nullptr: no limit can be appended
  } cases[] = {
      {"select * from t where [a]='x';", "select * from t where [a]='x' limit 1"},
      {"select * from t where [a]='x' order by [ID] desc ; \n", "select * from t where [a]='x' order by [ID] desc limit 1"},
      {"select count([ID]) from t", "select count([ID]) from t limit 1"},
      {"select now()", "select now() limit 1"},
      {"with r as (select 1) select * from r", "with r as (select 1) select * from r limit 1"},
      // Words and marks inside texts and names do not count.
      {"select * from t where [a]='limit 5; -- x'", "select * from t where [a]='limit 5; -- x' limit 1"},
      {"select [for] from t where (select 1 limit 1)=1", "select [for] from t where (select 1 limit 1)=1 limit 1"},
      // Statements a trailing limit would break or not bound.
      {"select * from t limit 5", nullptr},
      {"select * from t LIMIT 5 offset 2", nullptr},
      {"select * from t for update", nullptr},
      {"select * from t; delete from t", nullptr},
      {"select * from t -- note", nullptr},
      {"select * from t /* note */", nullptr},
      {"update t set [a]='1'", nullptr},
      {"select * from t where [a]='open", nullptr},
      {"select * from t where (a", nullptr},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.sql);
    for (Dbms dbms : {Dbms::SQLite, Dbms::PostgreSQL, Dbms::MariaDB}) {
      const std::optional<std::string> limited = vx::LimitedStatement(c.sql, dbms, 1);
      EXPECT_EQ(limited.has_value(), c.limited != nullptr);
      if (limited && c.limited) {
        EXPECT_EQ(*limited, c.limited);
      }
    }
    EXPECT_FALSE(vx::LimitedStatement(c.sql, Dbms::Unknown, 1));
  }
}

TEST(Dialect, KnowsTheEnginesByProductName) {
  EXPECT_EQ(vx::DbmsFromProductName("SQLite"), Dbms::SQLite);
  EXPECT_EQ(vx::DbmsFromProductName("PostgreSQL"), Dbms::PostgreSQL);
  EXPECT_EQ(vx::DbmsFromProductName("MariaDB"), Dbms::MariaDB);
  EXPECT_EQ(vx::DbmsFromProductName("MySQL"), Dbms::MariaDB);
  EXPECT_EQ(vx::DbmsFromProductName("Oracle"), Dbms::Unknown);
}

TEST(Secrets, PasswordsNeverLeaveTheConnectionLayer) {
  EXPECT_EQ(vx::ScrubSecrets("DRIVER={X};UID=a;PWD=s3cr3t;PORT=1;"), "DRIVER={X};UID=a;PWD=***;PORT=1;");
  EXPECT_EQ(vx::ScrubSecrets("pwd={a;b}x;Password=zz"), "pwd=***x;Password=***");
  EXPECT_EQ(vx::ScrubSecrets("failed for PWD=abc\nnext line"), "failed for PWD=***\nnext line");
  EXPECT_EQ(vx::ScrubSecrets("NEWPWD=keep"), "NEWPWD=keep");
}

TEST(ConnectionRef, ResolvesOnlyALiveDatabaseRef) {
  vx::DatabaseRef ref;
  std::string text = vx::ConnectionRefText(ref);
  EXPECT_EQ(vx::ResolveConnectionRef(text), &ref);
  // Malformed texts, an address inside the reference, and addresses that no
  // mapping holds or that hold something else: nothing is read there.
  int32_t smallObject = 0;
  for (const std::string& bad :
       {std::string(""), std::string("12x"), std::string("0"), std::string("-8"), std::string(" 8"),
        std::string("99999999999999999999999"), std::string("4096"),
        std::to_string(reinterpret_cast<uintptr_t>(&ref) + 4),
        std::to_string(reinterpret_cast<uintptr_t>(&smallObject))})
    EXPECT_EQ(vx::ResolveConnectionRef(bad), nullptr) << bad;

  // An object of the same size and alignment that carries the mark and the
  // layout version but was never made as a DatabaseRef.
  alignas(vx::DatabaseRef) unsigned char other[sizeof(vx::DatabaseRef)];
  std::memset(other, 0, sizeof other);
  const std::string otherText = std::to_string(reinterpret_cast<uintptr_t>(other));
  const uint32_t mark[2] = {vx::kDatabaseRefMagic, vx::kDatabaseRefVersion};
  std::memcpy(other, mark, sizeof mark);
  EXPECT_EQ(vx::ResolveConnectionRef(otherText), nullptr);

  // A reference made in that storage resolves until it is destroyed, while
  // the storage is still there; one of another layout version does not.
  auto* placed = new (other) vx::DatabaseRef;
  EXPECT_EQ(vx::ResolveConnectionRef(otherText), placed);
  placed->version = vx::kDatabaseRefVersion - 1;
  EXPECT_EQ(vx::ResolveConnectionRef(otherText), nullptr);
  placed->version = vx::kDatabaseRefVersion;
  placed->~DatabaseRef();
  EXPECT_EQ(vx::ResolveConnectionRef(otherText), nullptr);
}

TEST(Connection, AClosedConnectionFailsWritesAndReadsEmpty) {
  vx::DatabaseRef ref;
  EXPECT_FALSE(vx::RunStatement(ref, "delete from t").ok);
  EXPECT_EQ(vx::LastAffectedRows(ref), -1);
  vx::QueryResult q = vx::RunQuery(ref, "select 1");
  // A connection never opened is no outage: the read failed.
  EXPECT_FALSE(q.unreachable());
  EXPECT_FALSE(q.ok());
  EXPECT_TRUE(q.atEnd());
  EXPECT_EQ(q.text(size_t{0}), "");
}

TEST(Connection, AnUnregisteredDriverDoesNotOpen) {
  vx::DatabaseRef ref;
  EXPECT_FALSE(vx::OpenDatabase(ref, "DRIVER={No Such Driver};PWD=topsecret;"));
  EXPECT_FALSE(vx::IsDatabaseOpen(ref));
  EXPECT_EQ(vx::LastDatabaseMessage(ref).find("topsecret"), std::string::npos);
}

// A value is taken only after asking whether the database was reached,
// whether it was or not: a read that forgot to ask ends the program in any
// test that runs it, not only in one of an outage.
TEST(Answer, AValueIsTakenOnlyAfterAsking) {
  GTEST_FLAG_SET(death_test_style, "fast");
  const vx::Answer<int> reached = 7;
  EXPECT_DEATH(reached.value(), "read rule broken");
  EXPECT_FALSE(reached.unreachable());
  EXPECT_EQ(reached.value(), 7);
  const vx::Answer<int> unreachable = vx::Answer<int>::Unreachable();
  EXPECT_EQ(unreachable.valueOr(-1), -1);
  EXPECT_DEATH(unreachable.value(), "read rule broken");
  EXPECT_EQ(vx::Answer<int>(2).map([](int n) { return n * 3; }).valueOr(0), 6);
  EXPECT_TRUE(vx::Answer<int>::Unreachable().map([](int n) { return n * 3; }).unreachable());
}

}  // namespace
