// The login module: the check against the stored hash and the account state,
// the dialog (wrong password and retry, cancel), the scripted mode with its
// owner-only login file, and its error ends (accounts that cannot be read, a
// user file that cannot be written).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/module/module_call.h"
#include "platform/odbc/odbc_connection.h"
#include "platform/odbc/odbc_result.h"
#include "shared/local_files.h"
#include "suite/passgate/login_check.h"
#include "suite/passgate/login_dialog.h"
#include "suite/passgate/password_hash.h"
#include "tests/desktop/test_program_folder.h"
#include "tests/support/gui_test_app.h"
#include "tests/support/temp_dir.h"

namespace {

// Each test gets a program folder with system info and connection written and three accounts:
// admin with role 管理员, a locked cashier, and clerk, whose password holds a single quote.
class PassgateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.WriteSystemInfo("显示名", "副标题");
    folder.WriteConnection();
    vx::test::AddAccount(folder, "admin", "demo-admin", "管理员");
    vx::test::AddAccount(folder, "locked", "secret", "住院收费员", "锁定");
    vx::test::AddAccount(folder, "clerk", "it's-mine", "住院收费员");
  }
  // Built anew for each test before SetUp runs, so accounts never carry over between tests.
  vx::test::TestProgramFolder folder{"passgate"};
};

TEST_F(PassgateTest, CheckTable) {
  struct Case {
    const char* login;
    const char* password;
    vx::LoginVerdict verdict;
  } cases[] = {
      {"admin", "demo-admin", vx::LoginVerdict::Accepted},
      {"clerk", "it's-mine", vx::LoginVerdict::Accepted},
      {"admin", "demo-Admin", vx::LoginVerdict::WrongLoginOrPassword},
      {"admin", "", vx::LoginVerdict::WrongLoginOrPassword},
      {"nobody", "demo-admin", vx::LoginVerdict::WrongLoginOrPassword},
      {"", "", vx::LoginVerdict::WrongLoginOrPassword},
      {"admin' or '1'='1", "x", vx::LoginVerdict::WrongLoginOrPassword},
      {"locked", "secret", vx::LoginVerdict::Locked},
      {"locked", "wrong", vx::LoginVerdict::WrongLoginOrPassword},  // state only with the password
  };
  // The locked account shows Locked only with its right password; with a wrong one it reads like
  // any refusal.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.login) + " / " + c.password);
    EXPECT_EQ(vx::CheckLogin(folder.db(), c.login, c.password).verdict, c.verdict);
  }
  // An accepted check also returns the account's role.
  EXPECT_EQ(vx::CheckLogin(folder.db(), "clerk", "it's-mine").role, "住院收费员");
}

// The hash is the Argon2id stored form, never contains the password, and verifies only the exact
// password: a trailing space fails, and an empty or plain text in place of a hash verifies
// nothing.
TEST(PasswordHash, StoredFormIsArgon2idAndVerifies) {
  const auto hash = vx::HashPassword("口令");
  ASSERT_TRUE(hash.has_value());
  EXPECT_EQ(hash->rfind("$argon2id$", 0), 0u);
  EXPECT_EQ(hash->find("口令"), std::string::npos);
  EXPECT_TRUE(vx::VerifyPassword(*hash, "口令"));
  EXPECT_FALSE(vx::VerifyPassword(*hash, "口令 "));
  EXPECT_FALSE(vx::VerifyPassword("", ""));
  EXPECT_FALSE(vx::VerifyPassword("口令", "口令"));  // a plain text is no hash
}

// Drives the modal dialog from inside its own loop.
void WhenDialogOpens(std::function<void(QWidget*)> act) {
  // A zero timeout runs once the dialog's own event loop is turning, so the active modal widget is
  // the dialog; without one the test fails and act is never called.
  QTimer::singleShot(0, [act] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    act(dialog);
  });
}

// Fields and button are found by object name; these names must match the dialog's.
void Enter(QWidget* dialog, const char* login, const char* password) {
  dialog->findChild<QLineEdit*>("登录名_编辑框")->setText(QString::fromUtf8(login));
  dialog->findChild<QLineEdit*>("密码_编辑框")->setText(QString::fromUtf8(password));
  dialog->findChild<QPushButton*>("登录_按钮")->click();
}

TEST_F(PassgateTest, DialogSaysWrongPasswordThenAcceptsTheRightOne) {
  std::string noticeAfterWrong, passwordAfterWrong;
  WhenDialogOpens([&](QWidget* dialog) {
    Enter(dialog, "admin", "wrong");
    // Both read between the tries: the notice is set and the password field emptied after a wrong
    // password.
    noticeAfterWrong = dialog->findChild<QLabel*>("提示_标签")->text().toStdString();
    passwordAfterWrong = dialog->findChild<QLineEdit*>("密码_编辑框")->text().toStdString();
    Enter(dialog, "admin", "demo-admin");
  });
  vx::SignedInUser user;
  // Returns only after the second try signs in, which fills user.
  EXPECT_EQ(vx::RunLoginDialog(folder.db(), nullptr, user), vx::LoginDialogEnd::SignedIn);
  EXPECT_EQ(noticeAfterWrong, "登录名或密码错误，请重新输入！");
  EXPECT_EQ(passwordAfterWrong, "");
  EXPECT_EQ(user.login, "admin");
  EXPECT_EQ(user.role, "管理员");
}

TEST_F(PassgateTest, DialogRefusesALockedAccountAndCancelReturnsFalse) {
  std::string notice;
  WhenDialogOpens([&](QWidget* dialog) {
    Enter(dialog, "locked", "secret");
    notice = dialog->findChild<QLabel*>("提示_标签")->text().toStdString();
    dialog->findChild<QPushButton*>("取消_按钮")->click();
  });
  vx::SignedInUser user;
  EXPECT_EQ(vx::RunLoginDialog(folder.db(), nullptr, user), vx::LoginDialogEnd::Cancelled);
  EXPECT_EQ(notice, "对不起，您的帐号已被锁定，谢谢！");
  // Cancel leaves user as it was, so login stays empty.
  EXPECT_EQ(user.login, "");
}

class ScriptedPassgateTest : public PassgateTest {
 protected:
  // VX_LOGIN_FILE makes the module read login and password from login.txt instead of showing the
  // dialog.
  void SetUp() override {
    PassgateTest::SetUp();
    folder.CopyModule("passgate.so");
    loginFile = folder.file("login.txt");
    ::setenv("VX_LOGIN_FILE", loginFile.c_str(), 1);
  }
  // Unset so later tests in the process take the dialog path.
  void TearDown() override { ::unsetenv("VX_LOGIN_FILE"); }
  // The chmod follows the write, so the mode set is the one the module sees; the text holds login
  // and password on separate lines.
  void WriteLogin(const std::string& text, mode_t mode) {
    std::ofstream(loginFile) << text;
    ::chmod(loginFile.c_str(), mode);
  }
  // Returns 1 when signed in and 0 when refused.
  int CallLogin() {
    return vx::CallModuleFunction(folder.path(), "passgate.so", "登录", 0, "0", "", "");
  }
  std::string loginFile;
};

TEST_F(ScriptedPassgateTest, RightPasswordWritesTheUserFile) {
  WriteLogin("clerk\nit's-mine\n", 0600);
  EXPECT_EQ(CallLogin(), 1);
  vx::UserInfoValues user;
  // The user file names clerk and the role; the platform label stays empty.
  EXPECT_EQ(vx::ReadUserInfoFile(&user), "clerk");
  EXPECT_EQ(user.roleName, "住院收费员");
  EXPECT_EQ(user.platformLabel, "");
}

TEST_F(ScriptedPassgateTest, RefusedLoginsReturnZeroAndNeverShowThePassword) {
  struct Case {
    const char* text;
    mode_t mode;
  } cases[] = {
      {"admin\nwrong-password\n", 0600},
      {"locked\nsecret\n", 0600},
      {"admin\ndemo-admin\n", 0640},  // readable by the group: refused unread
      {"admin\ndemo-admin\n", 0604},
      {"\ndemo-admin\n", 0600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    WriteLogin(c.text, c.mode);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(CallLogin(), 0);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err, "");
    EXPECT_EQ(err.find("wrong-password"), std::string::npos);
    EXPECT_EQ(err.find("demo-admin"), std::string::npos);
    EXPECT_EQ(err.find("secret"), std::string::npos);
  }
  // No refused login wrote the user file.
  EXPECT_FALSE(std::ifstream(folder.file("lib/userinfo.dat")).good());
}

// Error ends: the module ends the program with code 1 and says why (on
// standard error in scripted runs), where a refused login would return 0.
using PassgateDeathTest = ScriptedPassgateTest;

TEST_F(PassgateDeathTest, UnreadableAccountsOrUserFileEndWithCodeOne) {
  // The threadsafe style runs each death check in a freshly started process instead of a fork of
  // this one, which already runs the GUI application.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  WriteLogin("clerk\nit's-mine\n", 0600);
  const std::string db = folder.file("data.db"), kept = folder.file("kept.db");
  // The intact database, copied back after each case.
  std::filesystem::copy_file(db, kept);
  std::string noise(4096, '\0');
  // Fixed bytes (i × 7919) mod 251, each 0 to 250; byte 1 is 7919 - 31 × 251 = 138.
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>(i * 7919 % 251);
  // A database of the engine that holds none of the system's tables.
  const std::string foreign = folder.file("foreign.db");
  {
    vx::DatabaseRef other;
    // Opens as a valid SQLite database but holds only a notes table.
    ASSERT_TRUE(vx::OpenDatabase(other, "DRIVER={SQLite3};Database=" + foreign + ";"));
    ASSERT_TRUE(vx::RunStatement(other, "create table notes (note text)").ok);
  }
  const std::string userInfo = folder.file("lib/userinfo.dat");
  struct Case {
    const char* what;
    std::function<void()> damage;
    const char* says;
  } cases[] = {
      {"an empty database file", [&] { vx::testing::WriteFile(db, ""); }, "无法读取帐号信息"},
      {"a database file of noise", [&] { vx::testing::WriteFile(db, noise); }, "无法读取帐号信息"},
      {"a database without the system's tables",
       [&] { std::filesystem::copy_file(foreign, db, std::filesystem::copy_options::overwrite_existing); },
       "无法读取帐号信息"},
      {"a folder where the user file goes", [&] { std::filesystem::create_directory(userInfo); }, "USERW"},
      {"a pipe where the user file goes", [&] { ASSERT_EQ(::mkfifo(userInfo.c_str(), 0600), 0); }, "USERW"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.damage();
    // Exit code 1 sets these ends apart from a refusal, which returns 0; the text is matched
    // against standard error.
    EXPECT_EXIT(CallLogin(), ::testing::ExitedWithCode(1), c.says);
    // Restores the database and removes the blocker so each case starts from the same folder.
    std::filesystem::copy_file(kept, db, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(userInfo);
  }
}

TEST_F(PassgateDeathTest, TheDialogShowsWhyTheAccountsCannotBeReadAndEnds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ::unsetenv("VX_LOGIN_FILE");
  vx::testing::WriteFile(folder.file("data.db"), "");
  EXPECT_EXIT(
      {
        // Signs in once the dialog is up; the box that follows is told on
        // standard error and closed.
        WhenDialogOpens([](QWidget* dialog) {
          // Clicking 登录 opens the box modally inside the click, so Enter does not return until the
          // box closes; this zero-interval timer, owned by qApp, polls on each turn of the box's
          // loop and closes it.
          auto* watch = new QTimer(qApp);
          QObject::connect(watch, &QTimer::timeout, [watch, dialog] {
            QWidget* top = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(top)) {
              watch->stop();
              // The box text goes to standard error, where EXPECT_EXIT matches it.
              std::fprintf(stderr, "box: %s\n", box->text().toStdString().c_str());
              box->done(0);
            } else if (top == dialog && !dialog->findChild<QLabel*>("提示_标签")->text().isEmpty()) {
              watch->stop();  // a notice in the dialog: nothing ends, the user is asked again
              qobject_cast<QDialog*>(dialog)->reject();
            }
          });
          // Started before Enter because the click blocks while the box is up.
          watch->start(0);
          Enter(dialog, "clerk", "it's-mine");
        });
        CallLogin();
      },
      ::testing::ExitedWithCode(1), "box: 无法读取帐号信息");
}

}  // namespace
