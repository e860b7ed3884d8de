/*
 * Checks the message functions against a scripted port that records each call as an entry holding
 * the dialog kind, title, icon, text and details, and that returns queued answers to questions.
 * The fixture sets the module's message caption and installs the port through a scoped guard for
 * the whole test, so every call in a test lands in port.entries.
 */
#include <gtest/gtest.h>

#include "platform/ui/message_port.h"
#include "shared/messages.h"
#include "shared/module_values.h"

namespace vx {
namespace {

class MessagesTest : public ::testing::Test {
 protected:
  // The caption is the title used when no kind is given and for questions, so several expected
  // titles below depend on this value.
  void SetUp() override { Module().messageCaption = "演示医院信息系统"; }
  ScriptedMessagePort port;
  // Declared after port, so the port already exists when the guard is built and is destroyed after
  // it.
  ScopedMessagePort scope{port};
};

TEST_F(MessagesTest, KindGivesTitleAndIcon) {
  struct Case {
    std::optional<int> kind;
    const char* title;
    MessageIcon icon;
  } cases[] = {
      {std::nullopt, "演示医院信息系统", MessageIcon::Information},
      {0, "提示", MessageIcon::Information},
      {1, "警告", MessageIcon::Warning},
      {2, "错误", MessageIcon::Error},
      {7, "提示", MessageIcon::Information},
      {-1, "提示", MessageIcon::Information},
  };
  // Kinds 0, 1 and 2 choose the notice, warning and error titles with matching icons. Any other
  // number, such as 7 or -1, falls back to the notice title, while passing no kind uses the
  // caption.
  for (const Case& c : cases) {
    // Cleared for each case, so index 0 always holds this case's single call.
    port.entries.clear();
    ShowMessage("您好，数据处理完毕！谢谢！", c.kind);
    ASSERT_EQ(port.entries.size(), 1u);
    EXPECT_EQ(port.entries[0].what, "message");
    // 99 marks the no-kind case in the failure output.
    EXPECT_EQ(port.entries[0].title, c.title) << (c.kind ? *c.kind : 99);
    EXPECT_EQ(port.entries[0].icon, c.icon) << (c.kind ? *c.kind : 99);
    EXPECT_EQ(port.entries[0].text, "您好，数据处理完毕！谢谢！");
  }
}

TEST_F(MessagesTest, EmptyTextShowsNothing) {
  ShowMessage("");
  ShowMessage("", 2);
  // An error dialog whose message is empty is skipped even though it has details.
  ShowErrorDialog("", "select 1");
  EXPECT_TRUE(port.entries.empty());
}

TEST_F(MessagesTest, QuestionIsTitledWithTheCaptionAndAnswersOneOrZero) {
  // Answers are handed out in order: the first question gets true and the second gets false.
  port.answers = {true, false};
  EXPECT_EQ(AskConfirm("住院号：Z001\r\n确定结帐吗？"), 1);
  EXPECT_EQ(AskConfirm("住院号：Z001\r\n确定结帐吗？"), 0);
  ASSERT_EQ(port.entries.size(), 2u);
  EXPECT_EQ(port.entries[0].what, "confirm");
  EXPECT_EQ(port.entries[0].title, "演示医院信息系统");
  EXPECT_EQ(port.entries[0].icon, MessageIcon::Question);
}

TEST_F(MessagesTest, ErrorDialogKeepsItsTextsAfterwards) {
  ShowErrorDialog("写入失败", "insert into t values ('1')");
  ASSERT_EQ(port.entries.size(), 1u);
  EXPECT_EQ(port.entries[0].what, "error");
  EXPECT_EQ(port.entries[0].details, "insert into t values ('1')");
  EXPECT_EQ(LastErrorDialogArgs().message, "写入失败");
  // An empty message leaves the last texts as they were.
  ShowErrorDialog("", "other");
  EXPECT_EQ(LastErrorDialogArgs().details, "insert into t values ('1')");
}

int g_closerCalls = 0;

TEST_F(MessagesTest, BusyWindowCloserRunsBeforeEveryMessageEvenAnEmptyOne) {
  SetBusyWindowCloser([] { ++g_closerCalls; });
  ShowMessage("");
  ShowMessage("完毕", 1);
  SetBusyWindowCloser(nullptr);
  // The count is two although the first message was empty and showed nothing, so the closer runs
  // before the empty-text check.
  EXPECT_EQ(g_closerCalls, 2);
  // Questions and the error dialog leave the busy window alone.
  AskConfirm("继续吗？");
  EXPECT_EQ(g_closerCalls, 2);
}

}  // namespace
}  // namespace vx
