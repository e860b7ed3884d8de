// The flow order of the console's arrow buttons on the engine chosen by
// VX_TEST_ENGINE (the same cases on SQLite, PostgreSQL and MariaDB): the rows
// of system_button_work come back ordered by their page number as a number.
#include <gtest/gtest.h>

#include "desktop/console_pages.h"
#include "platform/odbc/odbc_result.h"
#include "platform/ui/message_port.h"
#include "shared/database_connection.h"
#include "tests/support/answer_matchers.h"
#include "tests/support/test_engine.h"

namespace {

TEST(FlowOrder, AdjacentPagesOnEveryEngine) {
  vx::test::EngineFolder folder;
  VX_REQUIRE_ENGINE(folder);
  vx::ScriptedMessagePort port;
  vx::ScopedMessagePort scope{port};
  vx::DatabaseRef db;
  ASSERT_EQ(vx::ConnectDatabase(db), 1);
  // Inserted out of order; 10 sorts after 9 only when the column is ordered
  // as a number.
  ASSERT_TRUE(vx::RunStatement(db, "insert into system_button_work ([工作台标题],[流程子夹]) values "
                                   "('c','10'),('a','2'),('b','9'),('d','0')")
                  .ok)
      << db.lastMessage;
  struct Case {
    int page, direction, expected;
  };
  const Case cases[] = {{2, 1, 9}, {9, 1, 10}, {10, 0, 9}, {2, 0, 0},
                        {10, 1, 10}, {0, 0, 0}, {5, 1, 5}};
  for (const Case& c : cases)
    EXPECT_EQ(vx::test::Reached(vx::FindAdjacentFlowPage(db, c.page, c.direction)), c.expected)
        << folder.engine() << ": " << c.page << " " << c.direction;
  EXPECT_TRUE(port.entries.empty());
}

}  // namespace
