/*
 * Reads INI settings from a temporary folder. ReadSetting returns the file's value or the given
 * default, and LoadSecuritySettings reads sysset.ini from the program folder. A death test shows
 * that a settings file that exists but cannot be read shows an error and ends the process with
 * code 1.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/os/ini_file.h"
#include "platform/os/program_folder.h"
#include "platform/ui/message_port.h"
#include "shared/settings.h"
#include "tests/support/stderr_message_port.h"
#include "tests/support/temp_dir.h"

namespace {

using vx::testing::TempDir;

TEST(Settings, AreTheFilesValuesOrTheDefaults) {
  TempDir dir;
  const std::string ini = dir.file("systeminfo.ini");
  EXPECT_EQ(vx::ReadSetting(ini, "erpvexto", "txs", "10"), "10");  // no file
  ASSERT_TRUE(vx::IniWrite(ini, "erpvexto", "txs", "7"));
  // Section and key match regardless of case.
  EXPECT_EQ(vx::ReadSetting(ini, "ERPVEXTO", "TXS", "10"), "7");
  EXPECT_EQ(vx::ReadSetting(ini, "erpvexto", "conmain", "0"), "0");  // no key

  // Pointing the program folder at the temporary directory makes LoadSecuritySettings read its
  // sysset.ini. It is reset at the end so later tests do not see it.
  vx::SetProgramFolder(dir.path());
  ASSERT_TRUE(vx::IniWrite(dir.file("sysset.ini"), "security", "admin_login", ""));
  // A stored empty value stays empty and is not replaced by a default.
  EXPECT_EQ(vx::LoadSecuritySettings().adminLogin, "");
  EXPECT_EQ(vx::LoadSecuritySettings().cipherKey, "rnw2046@zks61738092rnw2046");
  vx::SetProgramFolder("");
}

// A settings file that is there but cannot be read is an error box, then
// the program ends with code 1: its settings are never taken for defaults.
TEST(SettingsDeathTest, AFileThatCannotBeReadEndsTheProgram) {
  // The threadsafe style runs the child by re-executing the test binary instead of forking the
  // current process state.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempDir dir;
  // A FIFO exists under the settings file's name but is not a regular file, so reading it counts
  // as a failed read rather than a missing file.
  ASSERT_EQ(::mkfifo(dir.file("sysset.ini").c_str(), 0600), 0);
  vx::SetProgramFolder(dir.path());
  // EXPECT_EXIT treats this text as a regular expression, hence the escaped brackets. The message
  // names the file.
  const char* shown = "\\[错误\\] 系统设置文件错误，请与技术人员联系！文件：sysset.ini";
  EXPECT_EXIT(
      {
        vx::testing::StderrMessagePort port;
        vx::ScopedMessagePort guard(port);
        vx::ReadSetting(dir.file("sysset.ini"), "vextoraset", "nostepwin", "Y");
      },
      ::testing::ExitedWithCode(1), shown);
  EXPECT_EXIT(
      {
        vx::testing::StderrMessagePort port;
        vx::ScopedMessagePort guard(port);
        vx::LoadSecuritySettings();
      },
      ::testing::ExitedWithCode(1), shown);
  vx::SetProgramFolder("");
}

}  // namespace
