// The ways out and the small menu services: the exit with and without the
// backup question (the backup and chat modules called in order, every online
// row of the login marked offline), a cancelled exit, logout's restart of the
// program's own executable without a shell or inherited descriptors, closing
// the window, the help files and the home page's address check.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QMainWindow>
#include <filesystem>
#include <fstream>

#include "desktop/exit_and_logout.h"
#include "desktop/system_menus.h"
#include "platform/os/ini_file.h"
#include "platform/os/program_folder.h"
#include "platform/os/start_program.h"
#include "platform/ui/message_port.h"
#include "platform/ui/open_address.h"
#include "shared/local_files.h"
#include "shared/sql_operations.h"
#include "tests/desktop/test_program_folder.h"
#include "tests/support/answer_matchers.h"
#include "tests/support/gui_test_app.h"
#include "tests/support/stderr_message_port.h"
#include "tests/support/temp_dir.h"

namespace {

// Every test starts from a program folder logged in as zhang, with two online rows for zhang and
// one for li, so a test can see that only the rows of the logged-in account go offline;
// VX_FIXTURE_LOG tells the recorder module where to write the calls it gets.
class ExitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.WriteSystemInfo("显示名", "副标题");
    folder.WriteConnection();
    folder.WriteUserInfo("", "zhang", "住院收费员");
    folder.db();
    // Before any exit, OnlineCount gives "2" for zhang and "1" for li.
    folder.Exec("insert into system_user_zt ([帐号],[是否在线],[备注]) values "
                "('zhang','Y','a'),('zhang','Y','b'),('li','Y','c')");
    vx::InitMessageCaption();
    ::setenv("VX_FIXTURE_LOG", log.c_str(), 1);
  }
  // Unset here so that a later test, or a module it loads, writes no calls to this test's log.
  void TearDown() override { ::unsetenv("VX_FIXTURE_LOG"); }

  // The recorder module standing in for vaultkit.so and talkbay.so.
  void InstallSuiteModules(bool withChat) {
    const std::string fixtures = std::getenv("VX_FIXTURE_MODULE_DIR");
    // The same recorder module is copied under both module names; each call it gets adds one line
    // to calls.log, such as "backup" or "endchat".
    std::filesystem::copy_file(fixtures + "/suite_recorder_module.so", folder.file("vaultkit.so"));
    if (withChat)
      std::filesystem::copy_file(fixtures + "/suite_recorder_module.so", folder.file("talkbay.so"));
  }
  // When no module was called, the log file is never made; the test with no backup question checks
  // exactly that.
  std::string Calls() { return vx::testing::ReadFile(log); }
  // Counts the rows of system_user_zt for the login whose 是否在线 is still 'Y', as text.
  std::string OnlineCount(const std::string& login) {
    return vx::test::Reached(vx::CountRecords(folder.db(), "system_user_zt",
                            "[帐号]='" + login + "' and [是否在线]='Y'"));
  }
  // Each question or message becomes "kind:text", for example "confirm:您要退出系统吗？", so a test can
  // check the kinds, the texts and their order together.
  std::vector<std::string> Questions() {
    std::vector<std::string> texts;
    for (const auto& e : port.entries) texts.push_back(e.what + ":" + e.text);
    return texts;
  }

  vx::test::TestProgramFolder folder{"exit"};
  std::string log = folder.file("calls.log");
  vx::ScriptedMessagePort port;
  vx::ScopedMessagePort scoped{port};
};

TEST_F(ExitTest, ConfirmedExitBacksUpSignsEveryRowOfTheLoginOffAndEndsTheChat) {
  InstallSuiteModules(true);
  // The answers are used in order: the first for the backup question, the second for the exit
  // question.
  port.answers = {true, true};
  EXPECT_TRUE(vx::ConfirmExit(&folder.db(), 0));
  EXPECT_EQ(Questions(), (std::vector<std::string>{"confirm:您是否现在备份数据库？",
                                                   "confirm:您要退出系统吗？"}));
  // The backup runs before the chat is ended, and each runs once.
  EXPECT_EQ(Calls(), "backup\nendchat\n");
  EXPECT_EQ(OnlineCount("zhang"), "0");
  EXPECT_EQ(OnlineCount("li"), "1");
}

TEST_F(ExitTest, BackupThenCancelKeepsTheProgramAndTheAccountOnline) {
  InstallSuiteModules(true);
  // Yes to the backup and no to the exit: the backup has run, but the chat is not ended and both
  // of zhang's rows stay online.
  port.answers = {true, false};
  EXPECT_FALSE(vx::ConfirmExit(&folder.db(), 0));
  EXPECT_EQ(Calls(), "backup\n");
  EXPECT_EQ(OnlineCount("zhang"), "2");
}

TEST_F(ExitTest, NoBackupQuestionWhenSwitchedOffAndNoChatCallWithoutItsModule) {
  InstallSuiteModules(false);
  // With nobackwin set to Y, only the exit question is asked, so one answer is enough.
  vx::IniWrite(folder.file("sysset.ini"), "vextoraset", "nobackwin", "Y");
  port.answers = {true};
  EXPECT_TRUE(vx::ConfirmExit(&folder.db(), 0));
  EXPECT_EQ(Questions(), std::vector<std::string>{"confirm:您要退出系统吗？"});
  // The backup module is installed but never called because the backup question is off, and
  // without the chat module nothing writes the log at all.
  EXPECT_EQ(std::filesystem::exists(log), false);
  EXPECT_EQ(OnlineCount("zhang"), "0");
}

// The child is forked so that it ends in this test's program folder.
TEST_F(ExitTest, TheWholeExitEndsWithZeroAndTellsTheChatTwice) {
  // The fast style forks without starting the test binary again, so the child keeps this fixture's
  // program folder and database.
  GTEST_FLAG_SET(death_test_style, "fast");
  InstallSuiteModules(true);
  vx::IniWrite(folder.file("sysset.ini"), "vextoraset", "nobackwin", "Y");
  // In the child every question is answered yes and written to stderr, where the matcher looks for
  // the exit question.
  EXPECT_EXIT(
      {
        vx::testing::StderrMessagePort yes(true);
        vx::ScopedMessagePort use(yes);
        vx::RunExitSequence(&folder.db(), 0);
      },
      ::testing::ExitedWithCode(0), "您要退出系统吗？");
  // The child's log is read by the parent: the whole exit sequence ends the chat twice and makes
  // no backup call.
  EXPECT_EQ(Calls(), "endchat\nendchat\n");
  EXPECT_EQ(OnlineCount("zhang"), "0");
}

TEST_F(ExitTest, ClosingTheMainWindowOrChoosingExitAsksAndACancelKeepsTheWindow) {
  vx::IniWrite(folder.file("sysset.ini"), "vextoraset", "nobackwin", "Y");
  QMainWindow window;
  auto* exit = new QAction("退出", &window);
  exit->setObjectName("退出");
  window.addAction(exit);
  vx::BindSystemMenus(&window);
  window.show();
  port.answers = {false, false};
  // With the answer no, close() returns false and the window stays shown.
  EXPECT_FALSE(window.close());
  EXPECT_TRUE(window.isVisible());
  exit->trigger();
  EXPECT_EQ(Questions(), (std::vector<std::string>{"confirm:您要退出系统吗？",
                                                   "confirm:您要退出系统吗？"}));
  // Neither cancelled way out marks zhang offline.
  EXPECT_EQ(OnlineCount("zhang"), "2");
}

TEST_F(ExitTest, LogoutRestartsTheOwnExecutableOnlyWhenConfirmed) {
  GTEST_FLAG_SET(death_test_style, "fast");
  // The restart runs the program's own executable with no further arguments.
  EXPECT_EQ(vx::RestartCommandLine(), std::vector<std::string>{vx::ProgramFilePath()});

  port.answers = {false};
  // The one entry is the cancelled logout question.
  vx::Logout({"/bin/true"});  // cancelled: returns and starts nothing
  EXPECT_EQ(port.entries.size(), 1u);

  // A program that cannot be started leaves this one running and says so.
  port.answers = {true};
  vx::Logout({folder.file("no-such-program")});
  // The entries are the cancelled question, the confirmed question and then the failure message.
  ASSERT_EQ(port.entries.size(), 3u);
  EXPECT_EQ(port.entries[2].text, "无法重新启动程序，请手动启动！");

  // Confirmed: the new instance starts (here it leaves a mark) and this one
  // ends at once with 0, the account left online.
  const std::string mark = folder.file("started");
  EXPECT_EXIT(
      {
        vx::testing::StderrMessagePort yes(true);
        vx::ScopedMessagePort use(yes);
        vx::Logout({"/usr/bin/touch", mark});
      },
      ::testing::ExitedWithCode(0), "确定要注销吗？");
  // The new program is started detached and can finish after the child has exited, so the test
  // polls for the mark for up to 200 × 10 ms, two seconds.
  for (int i = 0; i < 200 && !std::filesystem::exists(mark); ++i) ::usleep(10000);
  EXPECT_TRUE(std::filesystem::exists(mark));
  // Unlike the exit, a logout leaves both of zhang's rows online.
  EXPECT_EQ(OnlineCount("zhang"), "2");
}

TEST(StartProgram, StartsWithoutAShellAndPassesNoDescriptor) {
  // An empty command, or a program named without a path, starts nothing and reports false.
  EXPECT_FALSE(vx::StartProgramDetached({}));
  EXPECT_FALSE(vx::StartProgramDetached({"touch", "/tmp/x"}));
  vx::testing::TempDir dir("vx_start");
  // Gives the child's exit code, or -1 when it could not be started or did not end normally.
  auto run = [](const std::vector<std::string>& command) {
    int child = 0;
    if (!vx::StartProgramDetached(command, &child)) return -1;
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  // Shell characters reach the program as one plain argument.
  const std::string odd = dir.file("a;b $(echo c)");
  EXPECT_EQ(run({"/usr/bin/touch", odd}), 0);
  EXPECT_TRUE(std::filesystem::exists(odd));
  EXPECT_EQ(dir.entries(), 1u);

  // A descriptor opened without close-on-exec still stays behind.
  const int open = ::open(odd.c_str(), O_RDONLY);
  // At 3 or above, so it is not one of the standard descriptors.
  ASSERT_GE(open, 3);
  const std::string inherited = "/proc/self/fd/" + std::to_string(open);
  // The child cannot see the descriptor opened here, but its stderr, descriptor 2, is still there.
  EXPECT_NE(run({"/usr/bin/test", "-e", inherited}), 0);
  EXPECT_EQ(run({"/usr/bin/test", "-e", "/proc/self/fd/2"}), 0);
  ::close(open);
}

// Descriptors handed over become the child's 3, 4, ... in the order given,
// whatever numbers they have here (one at 3 and given second included), and
// the child learns how many; no other descriptor passes.
TEST(StartProgram, HandsOverTheGivenDescriptorsInOrder) {
  vx::testing::TempDir dir("vx_hand_over");
  const std::string first = dir.file("first"), second = dir.file("second"), seen = dir.file("seen");
  vx::testing::WriteFile(first, "");
  vx::testing::WriteFile(second, "");
  // Whatever this process has at 3 is moved to 20 or above, so that 3 can be taken over and put
  // back at the end; -1 means 3 was not open.
  const int kept = ::fcntl(3, F_DUPFD_CLOEXEC, 20);  // what this process has at 3, if anything
  const int a = ::open(first.c_str(), O_RDONLY | O_CLOEXEC);
  const int b = ::open(second.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(a, 0);
  // The second file now sits at 3 and is handed over second, so the child's 3 must be filled
  // without overwriting the descriptor that becomes its 4.
  ASSERT_EQ(::dup3(b, 3, O_CLOEXEC), 3);
  int child = 0;
  ASSERT_TRUE(vx::StartProgramDetached(
      {"/bin/sh", "-c",
       "{ readlink /proc/self/fd/3 /proc/self/fd/4; test -e /proc/self/fd/5 || echo none; "
       "echo \"$VX_HANDED_OVER\"; } > '" + seen + "'"},
      &child, {a, 3}));
  ::waitpid(child, nullptr, 0);
  // The child's 3 is the first file and its 4 the second, it has no 5, and VX_HANDED_OVER is 2.
  EXPECT_EQ(vx::testing::ReadFile(seen), first + "\n" + second + "\nnone\n2\n");
  ::close(a);
  ::close(b);
  // Descriptor 3 is put back as it was before the test.
  if (kept >= 0) {
    ::dup3(kept, 3, O_CLOEXEC);
    ::close(kept);
  } else {
    ::close(3);
  }
}

TEST_F(ExitTest, HelpFilesOpenWhenPresentOtherwiseTheirErrors) {
  std::vector<std::string> opened;
  vx::SetAddressOpener([&](const std::string& address) {
    opened.push_back(address);
    return true;
  });
  vx::OpenSystemHelp();
  vx::OpenClientConfigHelp();
  // Neither help file exists, so each call gives its own error and the opener is never called.
  ASSERT_EQ(port.entries.size(), 2u);
  EXPECT_EQ(port.entries[0].text, "未找到帮助文件！");
  EXPECT_EQ(port.entries[0].title, "错误");
  EXPECT_EQ(port.entries[1].text, "没有找到系统客户端帮助文档！");
  EXPECT_TRUE(opened.empty());

  std::filesystem::create_directories(folder.file("help"));
  std::ofstream(folder.file("help/helpme.htm")) << "<html></html>";
  vx::OpenSystemHelp();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "file://" + folder.file("help/helpme.htm"));
  EXPECT_EQ(port.entries.size(), 2u);
  // The opener captures this test's local vector, so it is cleared before that vector goes away.
  vx::SetAddressOpener({});
}

TEST_F(ExitTest, AFileOrAddressWithoutAProgramToOpenItSaysSo) {
  std::filesystem::create_directories(folder.file("help"));
  std::ofstream(folder.file("help/helpme.htm")) << "<html></html>";
  std::ofstream(folder.file("help/managehelp.chm")) << "chm";
  // A valid home page, so its failure can only come from the opener.
  vx::IniWrite(folder.file("sysset.ini"), "vextoraset", "homepage", "https://hospital.example/");
  int tries = 0;
  vx::SetAddressOpener([&](const std::string&) {
    ++tries;
    return false;
  });
  vx::OpenSystemHelp();
  vx::OpenClientConfigHelp();
  vx::OpenCompanyHomePage();
  // Each of the three calls tried the opener once.
  EXPECT_EQ(tries, 3);
  ASSERT_EQ(port.entries.size(), 3u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(port.entries[i].text, "无法打开帮助文件：本机没有能打开它的程序！");
    EXPECT_EQ(port.entries[i].title, "错误");
  }
  EXPECT_EQ(port.entries[2].text, "无法打开公司主页：本机没有可用的浏览器！");
  vx::SetAddressOpener({});
}

TEST_F(ExitTest, TheHomePageOpensOnlyWebAddresses) {
  std::vector<std::string> opened;
  vx::SetAddressOpener([&](const std::string& address) {
    opened.push_back(address);
    return true;
  });
  const std::string ini = folder.file("sysset.ini");
  // Refused: an empty value, schemes other than http and https, a bare path, a scheme with no host
  // and a host with no scheme; each gives one message and opens nothing, 7 in all.
  for (const char* refused : {"", "file:///etc/passwd", "javascript:alert(1)", "ftp://example.org/",
                              "/usr/bin/xterm", "http://", "example.org"}) {
    vx::IniWrite(ini, "vextoraset", "homepage", refused);
    vx::OpenCompanyHomePage();
    EXPECT_TRUE(opened.empty()) << refused;
  }
  EXPECT_EQ(port.entries.size(), 7u);
  vx::IniWrite(ini, "vextoraset", "homepage", "https://hospital.example/");
  vx::OpenCompanyHomePage();
  // An upper-case scheme is accepted, and the address is opened with its scheme in lower case.
  vx::IniWrite(ini, "vextoraset", "homepage", "HTTP://hospital.example/home");
  vx::OpenCompanyHomePage();
  EXPECT_EQ(opened, (std::vector<std::string>{"https://hospital.example/",
                                              "http://hospital.example/home"}));
  EXPECT_EQ(port.entries.size(), 7u);
  vx::SetAddressOpener({});
}

}  // namespace
