/*
 * Runs the Qt message port in an executable without a QApplication. Messages, questions and the
 * error dialog are written to standard error, the question is answered no, and loading a stored
 * form reports an error instead of returning a window.
 */
#include <gtest/gtest.h>

#include "platform/ui/form_loader.h"
#include "shared/messages.h"
#include "shared/qt_message_port.h"

namespace vx {
namespace {

// No QApplication in this executable: the port must fall back, not crash.
TEST(QtMessagePortHeadless, WritesToStandardErrorAndDeclines) {
  InstallQtMessagePort();
  testing::internal::CaptureStderr();
  ShowMessage("无法打开数据库", 2);
  const int answer = AskConfirm("继续吗？");
  ShowErrorDialog("写入失败", "insert into t values ('1')");
  const std::string err = testing::internal::GetCapturedStderr();
  // Resets the default port so later tests do not inherit the Qt port.
  SetDefaultMessagePort(nullptr);
  EXPECT_EQ(answer, 0);
  // An error-kind message is written prefixed with its title.
  EXPECT_NE(err.find("错误: 无法打开数据库"), std::string::npos) << err;
  EXPECT_NE(err.find("继续吗？"), std::string::npos) << err;
  EXPECT_NE(err.find("insert into t values ('1')"), std::string::npos) << err;
}

TEST(QtMessagePortHeadless, StoredWindowsAreRefusedNotAborted) {
  std::string error;
  EXPECT_EQ(LoadForm("MessageDialog", nullptr, &error), nullptr);
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace vx
