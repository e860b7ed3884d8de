/*
 * Drives the busy window: showing it disables the button that started the work, and a message,
 * closing the window or releasing it gives the button back. The tests check which slot holds the
 * button, that one window serves successive steps until it is released, and what happens when the
 * button is deleted first. A scripted message port records what would be shown, so its entry count
 * tells whether a message appeared.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <cstdlib>

#include "platform/ui/form_loader.h"
#include "platform/ui/message_port.h"
#include "shared/busy_window.h"
#include "shared/messages.h"
#include "tests/support/gui_test_app.h"

namespace vx {
namespace {

class BusyWindowTest : public ::testing::Test {
 protected:
  // Runs before the members are destroyed, so a window left open is closed while its button still
  // exists.
  void TearDown() override { CloseBusyWindow(); }
  ScriptedMessagePort port;
  ScopedMessagePort scope{port};
  QPushButton save{"处理(&T)"};
};

TEST_F(BusyWindowTest, ShowingDisablesThePressedButton) {
  ShowBusyWindow(&save);
  EXPECT_FALSE(save.isEnabled());
  // With one button argument it is kept in the second slot and selector reads 2; with two
  // arguments the first is kept under selector 1, and with none selector is 0.
  EXPECT_EQ(busyButtons().selector, 2);
  EXPECT_EQ(busyButtons().second, &save);
  QWidget* w = OpenBusyWindow();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(w->isModal());
  EXPECT_EQ(w->parentWidget(), nullptr);
  EXPECT_EQ(w->size(), QSize(309, 48));
  EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
  auto* label = FindComponentAs<QLabel>(w, "透明标签1");
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), QStringLiteral("正在处理数据,请稍候 ..."));
  EXPECT_EQ(label->geometry(), QRect(74, 14, 160, 20));
  EXPECT_EQ(FindComponent(w, "外形框1")->geometry(), QRect(0, 0, 309, 48));
}

TEST_F(BusyWindowTest, EveryMessageClosesItAndReenablesTheButton) {
  // An empty text closes the window without adding a port entry; any other text adds one entry,
  // with or without a kind.
  struct Case {
    const char* text;
    std::optional<int> kind;
    size_t shown;
  } cases[] = {{"", std::nullopt, 0}, {"您好，数据处理完毕！谢谢！", std::nullopt, 1}, {"出错", 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    port.entries.clear();
    ShowBusyWindow(&save);
    ASSERT_TRUE(OpenBusyWindow());
    ShowMessage(c.text, c.kind);
    EXPECT_EQ(OpenBusyWindow(), nullptr);
    EXPECT_TRUE(save.isEnabled());
    EXPECT_EQ(port.entries.size(), c.shown);
  }
}

TEST_F(BusyWindowTest, FirstButtonIsRememberedUnderSelectorOne) {
  QPushButton other{"挂单(&S)"};
  ShowBusyWindow(&other, nullptr);
  EXPECT_EQ(busyButtons().selector, 1);
  EXPECT_FALSE(other.isEnabled());
  ShowMessage("");
  EXPECT_TRUE(other.isEnabled());
}

TEST_F(BusyWindowTest, ClosingItAnyOtherWayAlsoReenables) {
  ShowBusyWindow(&save);
  OpenBusyWindow()->close();
  // Closed, it is destroyed on the next turn of the event loop.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(OpenBusyWindow(), nullptr);
  EXPECT_TRUE(save.isEnabled());
}

TEST_F(BusyWindowTest, ButtonGoneBeforeTheWindowCloses) {
  auto* button = new QPushButton("处理(&T)");
  ShowBusyWindow(button);
  delete button;
  ShowMessage("");  // nothing to re-enable, nothing to crash on
  EXPECT_EQ(OpenBusyWindow(), nullptr);
  // The kept button pointer reads null once the button is deleted, so the message finds nothing to
  // re-enable.
  EXPECT_EQ(busyButtons().second, nullptr);
}

TEST_F(BusyWindowTest, OneWindowServesEveryStepUntilItsLibraryLetsItGo) {
  QPushButton hold{"挂单(&S)"};
  ShowBusyWindow(&save);
  QWidget* first = OpenBusyWindow();
  ASSERT_TRUE(first);
  ShowMessage("");
  ShowBusyWindow(&hold);
  // A message hides the window rather than destroying it, so the next step gets the same object
  // back.
  EXPECT_EQ(OpenBusyWindow(), first);  // the same window, shown again
  EXPECT_TRUE(first->isVisible());
  EXPECT_TRUE(save.isEnabled());
  EXPECT_FALSE(hold.isEnabled());
  // Closed by the user this time: the button of this step comes back.
  first->close();
  EXPECT_EQ(OpenBusyWindow(), nullptr);
  EXPECT_TRUE(hold.isEnabled());
  QPointer<QWidget> kept = first;
  // Release destroys the window, as the null QPointer shows; the next show must build a new one
  // with the same label text.
  ReleaseBusyWindow();
  EXPECT_TRUE(kept.isNull());
  ShowBusyWindow(&save);
  ASSERT_TRUE(OpenBusyWindow());
  EXPECT_EQ(FindComponentAs<QLabel>(OpenBusyWindow(), "透明标签1")->text(), QStringLiteral("正在处理数据,请稍候 ..."));
  // Let go while open: the button comes back.
  ReleaseBusyWindow();
  EXPECT_TRUE(save.isEnabled());
}

TEST_F(BusyWindowTest, NoButtonShowsNothing) {
  ShowBusyWindow(nullptr, nullptr);
  EXPECT_EQ(busyButtons().selector, 0);
  EXPECT_EQ(OpenBusyWindow(), nullptr);
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// Writes the window as it looks into $VX_SCREENSHOT_DIR (for reviewing its look).
TEST(BusyWindowLook, ScreenshotWhenAsked) {
  // Without the variable the test is skipped, so ordinary runs write no file.
  const char* dir = std::getenv("VX_SCREENSHOT_DIR");
  if (!dir) GTEST_SKIP() << "VX_SCREENSHOT_DIR not set";
  QPushButton button;
  ShowBusyWindow(&button);
  EXPECT_TRUE(OpenBusyWindow()->grab().save(QString(dir) + "/busy_window.png"));
  CloseBusyWindow();
}

}  // namespace
}  // namespace vx
