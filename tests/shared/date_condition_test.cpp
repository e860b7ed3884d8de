/*
 * Checks that the date condition builders read the database kind from lib/Connect.dat on each
 * call: the test rewrites only the kind between calls, and the value delimiter follows it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/datafile/protected_value_file.h"
#include "platform/os/program_folder.h"
#include "shared/date_text.h"
#include "shared/settings.h"
#include "shared/text_cipher.h"

namespace fs = std::filesystem;

namespace {

// The date conditions read the database kind from lib/Connect.dat on every call.
class DateConditionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in this writable array and returns it, giving each run a fresh
    // folder that TearDown removes.
    char tmpl[] = "/tmp/vx_date_condition_XXXXXX";
    dir_ = mkdtemp(tmpl);
    fs::create_directories(dir_ + "/lib");
    vx::SetProgramFolder(dir_);
  }
  void TearDown() override {
    vx::SetProgramFolder("");
    fs::remove_all(dir_);
  }
  void WriteKind(const std::string& kind) {
    std::vector<vx::DataValue> values;
    for (const std::string& plain : {std::string(), std::string("db"), std::string("his"),
                                     std::string("sa"), std::string("pw"), std::string("1"), kind})
      values.push_back({vx::DataValue::Text, *vx::EncryptText(plain, vx::LoadSecuritySettings().cipherKey)});
    ASSERT_EQ(vx::WriteProtectedValues(dir_ + "/lib/Connect.dat",
                                       vx::LoadSecuritySettings().datafilePassword, values, false),
              vx::DataFileStatus::Ok);
  }
  std::string dir_;
};

TEST_F(DateConditionTest, FollowsTheConfiguredKindOnEveryCall) {
  const vx::DateTime dt{2024, 3, 5, 10, 0, 0};
  WriteKind("4");
  EXPECT_EQ(vx::SqlDateCondition("提醒日期", dt, 0, "<="), "提醒日期<='2024-3-5'");
  // Flag 1 gives the padded date and time, and the bracketed form wraps the field name in square
  // brackets.
  EXPECT_EQ(vx::SqlDateConditionBracketed("提醒日期", dt, 1), "[提醒日期]='2024-03-05 10:00:00'");
  WriteKind("5");
  EXPECT_EQ(vx::SqlDateCondition("提醒日期", dt, 0, "<="), "提醒日期<=#2024-3-5#");
  // Kind 5 delimits the value with # instead of quotes; the last argument 1 keeps only the time.
  EXPECT_EQ(vx::SqlDateConditionBracketed("d", dt, 1, ">", 1), "[d]>#10:00:00#");
}

}  // namespace
