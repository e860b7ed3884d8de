#pragma once
// A fixture holding the demo: a fresh database on the test's engine with the
// schema and the demo data, as "vxsetup init --demo" loads them.
#include <gtest/gtest.h>

#include <string>

#include "db/schema.h"
#include "db/sql_script.h"
#include "shared/database_connection.h"
#include "tests/support/test_engine.h"

namespace vx::test {

class DemoDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    VX_REQUIRE_ENGINE(folder);
    ASSERT_EQ(ConnectDatabase(db), 1);
    std::string error;
    ASSERT_TRUE(ApplySchema(db, &error)) << error;
    ASSERT_TRUE(RunSqlScript(db, DemoSql(), &error)) << error;
  }
  EngineFolder folder;
  DatabaseRef db;
};

}  // namespace vx::test
