// vxsetup add-user: the password comes from standard input and only its hash
// is stored; the account then signs in through the login check.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/odbc/odbc_result.h"
#include "suite/passgate/login_check.h"
#include "tests/desktop/test_program_folder.h"
#include "tests/support/answer_matchers.h"

namespace {

int AddUser(const std::string& dir, const std::string& login, const std::string& role,
            const std::string& passwordLine) {
  const std::string command = "printf '" + passwordLine + "' | \"" +
                              std::string(std::getenv("VX_BIN_DIR")) + "/vxsetup\" add-user '" +
                              dir + "' '" + login + "' '" + role + "' >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(AddUser, StoresOnlyTheHashOfAnActiveAccount) {
  vx::test::TestProgramFolder folder("add_user");
  folder.WriteSystemInfo("显示名", "副标题");
  folder.WriteConnection();
  folder.db();

  EXPECT_EQ(AddUser(folder.path(), "nurse", "病区护士", "night shift\\n"), 0);
  EXPECT_EQ(AddUser(folder.path(), "nurse", "病区护士", "again\\n"), 1);   // exists already
  EXPECT_EQ(AddUser(folder.path(), "../x", "病区护士", "pw\\n"), 1);      // no path-like logins
  EXPECT_EQ(AddUser(folder.path(), "empty", "病区护士", ""), 1);          // no password
  // Logins that could never sign in: too long for the recent-modules file,
  // not UTF-8, a blank the login dialog trims away, a character the
  // message-server sign-on (code page 936) cannot carry.
  for (const std::string& never : {std::string(120 * 1024, 'a'), std::string("\xC0\xAF"), std::string(" nurse"),
                                   std::string("nurse\xF0\x9F\x98\x80")})
    EXPECT_EQ(AddUser(folder.path(), never, "病区护士", "pw\n"), 1) << never.size();
  // A role the column cannot hold, or that no module rule could name.
  for (const std::string& role : {std::string(), std::string(256, 'r'), std::string("病区\t护士")})
    EXPECT_EQ(AddUser(folder.path(), "nurse3", role, "pw\n"), 1) << role.size();
  EXPECT_EQ(AddUser(folder.path(), "护士长", std::string(255, 'r'), "pw\n"), 0);
  EXPECT_EQ(vx::test::Reached(vx::RunQuery(folder.db(), "select * from system_password")).rowCount(), 2u);
  EXPECT_EQ(AddUser(folder.path(), "nurse2", "病区护士", "a\\nb"), 0);   // the first line only

  vx::QueryResult row = vx::test::Reached(vx::RunQuery(
      folder.db(), "select * from system_password where [登陆名]='nurse'"));
  ASSERT_EQ(row.rowCount(), 1u);
  EXPECT_EQ(row.text("帐号状态"), "正常");
  EXPECT_EQ(row.text("角色策略"), "病区护士");
  EXPECT_EQ(row.text("密码散列").find("night"), std::string::npos);

  EXPECT_EQ(vx::CheckLogin(folder.db(), "nurse", "night shift").verdict, vx::LoginVerdict::Accepted);
  EXPECT_EQ(vx::CheckLogin(folder.db(), "nurse", "night").verdict,
            vx::LoginVerdict::WrongLoginOrPassword);
  EXPECT_EQ(vx::CheckLogin(folder.db(), "nurse2", "a").verdict, vx::LoginVerdict::Accepted);
  EXPECT_EQ(row.rowCount(), 1u);
}

}  // namespace
