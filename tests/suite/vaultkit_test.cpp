// The backup module: the embedded database is copied whole and consistent
// into data/backup under names that never overwrite an earlier copy.
#include <gtest/gtest.h>

#include "platform/odbc/odbc_connection.h"
#include "platform/odbc/odbc_result.h"
#include "suite/vaultkit/database_backup.h"
#include "tests/support/answer_matchers.h"
#include "tests/support/temp_dir.h"

namespace {

// Backing up twice with the same stamp gives the second copy a "-2" suffix instead of overwriting
// the first. ListBackups returns the names in that order.
TEST(DatabaseBackup, CopiesTheOpenSqliteDatabaseWithoutOverwriting) {
  vx::testing::TempDir dir("vx_vaultkit");
  vx::DatabaseRef db;
  ASSERT_TRUE(vx::OpenDatabase(db, "DRIVER={SQLite3};Database=" + dir.file("live.db") + ";"));
  ASSERT_TRUE(vx::RunStatement(db, "create table t (v text)").ok);
  // The doubled quote stores 它's, which is queried in the copy to show the data survived whole.
  ASSERT_TRUE(vx::RunStatement(db, "insert into t values ('它''s'),('b')").ok);
  ASSERT_TRUE(vx::IsEmbeddedDatabase(db));

  const vx::BackupResult first = vx::BackupEmbeddedDatabase(db, dir.path(), "20240305-140209");
  ASSERT_TRUE(first.ok) << first.message;
  EXPECT_EQ(first.file, dir.file("data/backup/vx-20240305-140209.db"));
  const vx::BackupResult second = vx::BackupEmbeddedDatabase(db, dir.path(), "20240305-140209");
  ASSERT_TRUE(second.ok) << second.message;
  EXPECT_EQ(second.file, dir.file("data/backup/vx-20240305-140209-2.db"));
  EXPECT_EQ(vx::ListBackups(dir.path()),
            (std::vector<std::string>{"vx-20240305-140209.db", "vx-20240305-140209-2.db"}));

  vx::DatabaseRef copy;
  ASSERT_TRUE(vx::OpenDatabase(copy, "DRIVER={SQLite3};Database=" + first.file + ";"));
  vx::QueryResult rows = vx::test::Reached(vx::RunQuery(copy, "select count(*) as n from t where v='它''s'"));
  ASSERT_TRUE(rows.ok());
  EXPECT_EQ(rows.text("n"), "1");
}

// A DatabaseRef that was never opened is refused with a message mentioning 服务器, and no backup file
// is made.
TEST(DatabaseBackup, RefusesAConnectionThatIsNotTheEmbeddedDatabase) {
  vx::testing::TempDir dir("vx_vaultkit");
  vx::DatabaseRef closed;
  const vx::BackupResult result = vx::BackupEmbeddedDatabase(closed, dir.path(), "x");
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.message.find("服务器"), std::string::npos);
  EXPECT_TRUE(vx::ListBackups(dir.path()).empty());
}

}  // namespace
