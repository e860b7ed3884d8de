/*
 * Drives a real MessageDialog and finds its parts by object name through FindComponent, with a
 * fresh dialog built for each test. The tests cover the collapsed opening state and the details
 * fold. They check that the arrow keys move the default mark and focus around the three buttons
 * with wrap-around. They check that OK and close end the modal run, that quit ends the process
 * with code 0, and that QtMessagePort's error dialog is this dialog.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>

#include "platform/ui/form_loader.h"
#include "platform/ui/picture_button.h"
#include "shared/message_dialog.h"
#include "shared/qt_message_port.h"
#include "tests/support/gui_test_app.h"

namespace vx {
namespace {

class MessageDialogTest : public ::testing::Test {
 protected:
  MessageDialog dialog{"插入记录失败", "insert into jcb_zy_yj values ('1')"};
  QDialog* w() { return dialog.window(); }
  QPushButton* button(const char* name) { return FindComponentAs<QPushButton>(w(), name); }
  QWidget* details() { return FindComponent(w(), "编辑框2"); }
  // sendEvent delivers the key at once, so its effect can be checked on the next line without
  // running the event loop.
  void press(QWidget* target, int key) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &e);
  }
  // The button that holds the default mark (exactly one must).
  QPushButton* defaultButton() {
    // Returns nullptr when no button is marked; a second marked button fails the test, but the
    // last one found is still returned.
    QPushButton* found = nullptr;
    for (const char* name : {"按钮1", "按钮2", "按钮3"}) {
      if (button(name)->isDefault()) {
        EXPECT_EQ(found, nullptr) << "two default buttons";
        found = button(name);
      }
    }
    return found;
  }
};

TEST_F(MessageDialogTest, OpensCollapsedWithTheTextsAndOkAsDefault) {
  ASSERT_TRUE(w());
  EXPECT_EQ(w()->windowTitle(), QStringLiteral("信息"));
  EXPECT_EQ(w()->size(), QSize(423, 186));
  EXPECT_TRUE(w()->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(FindComponentAs<QPlainTextEdit>(w(), "编辑框1")->toPlainText(),
            QStringLiteral("插入记录失败"));
  auto* detailsBox = FindComponentAs<QPlainTextEdit>(w(), "编辑框2");
  EXPECT_EQ(detailsBox->toPlainText(), QStringLiteral("insert into jcb_zy_yj values ('1')"));
  EXPECT_TRUE(detailsBox->isReadOnly());
  EXPECT_TRUE(detailsBox->isHidden());
  EXPECT_EQ(detailsBox->height(), 0);
  EXPECT_EQ(defaultButton(), button("按钮1"));
  EXPECT_EQ(w()->focusWidget(), button("按钮1"));
  // The frame as stored.
  EXPECT_EQ(FindComponent(w(), "界面外形父窗")->geometry(), QRect(2, 2, 419, 182));
  EXPECT_EQ(FindComponent(w(), "界面外形关闭")->geometry(), QRect(403, 1, 15, 15));
  EXPECT_EQ(FindComponent(w(), "界面外形背景")->geometry(), QRect(1, 16, 417, 165));
  EXPECT_EQ(button("按钮3")->text(), QStringLiteral("详细 >>"));
}

TEST_F(MessageDialogTest, DetailsButtonFoldsOutAndBack) {
  w()->show();
  button("按钮3")->click();
  EXPECT_EQ(w()->height(), 311);
  EXPECT_TRUE(details()->isVisible());
  // 104 is the expanded background height 290 minus the box's top 169 and minus 17, the same
  // figures as in the layout test.
  EXPECT_EQ(details()->geometry(), QRect(17, 169, 384, 104));
  EXPECT_EQ(FindComponent(w(), "界面外形背景")->height(), 290);
  EXPECT_EQ(button("按钮3")->text(), QStringLiteral("详细 >>"));  // caption unchanged
  button("按钮3")->click();
  EXPECT_EQ(w()->height(), 186);
  EXPECT_FALSE(details()->isVisible());
  // From a height changed elsewhere one press folds out.
  w()->resize(423, 250);
  button("按钮3")->click();
  EXPECT_EQ(w()->height(), 311);
}

TEST_F(MessageDialogTest, RightThreeTimesComesBackToOk) {
  // Starting from OK, Right visits 按钮2, then 按钮3, then wraps to 按钮1; each press goes to the
  // focused widget, which must follow the mark.
  QPushButton* order[] = {button("按钮2"), button("按钮3"), button("按钮1")};
  for (QPushButton* expected : order) {
    press(w()->focusWidget(), Qt::Key_Right);
    EXPECT_EQ(defaultButton(), expected);
    EXPECT_EQ(w()->focusWidget(), expected);
  }
}

TEST_F(MessageDialogTest, ArrowKeysMoveTheMarkWithWrapping) {
  struct Case {
    const char* on;
    int key;
    const char* to;
  } cases[] = {
      {"按钮1", Qt::Key_Left, "按钮3"}, {"按钮1", Qt::Key_Right, "按钮2"},
      {"按钮2", Qt::Key_Left, "按钮1"}, {"按钮2", Qt::Key_Right, "按钮3"},
      {"按钮3", Qt::Key_Left, "按钮2"}, {"按钮3", Qt::Key_Right, "按钮1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.on) + (c.key == Qt::Key_Left ? " left" : " right"));
    // All marks are cleared first, so the one-mark check in defaultButton sees only the starting
    // button.
    for (const char* name : {"按钮1", "按钮2", "按钮3"}) button(name)->setDefault(false);
    button(c.on)->setDefault(true);
    button(c.on)->setFocus();
    press(button(c.on), c.key);
    EXPECT_EQ(defaultButton(), button(c.to));
    EXPECT_EQ(w()->focusWidget(), button(c.to));
  }
}

TEST_F(MessageDialogTest, OtherKeysLeaveTheMark) {
  press(button("按钮1"), Qt::Key_Up);
  press(button("按钮1"), Qt::Key_A);
  EXPECT_EQ(defaultButton(), button("按钮1"));
}

TEST_F(MessageDialogTest, OkAndCloseButtonEndTheModalRun) {
  for (const char* closer : {"按钮1", "界面外形关闭"}) {
    SCOPED_TRACE(closer);
    bool ran = false;
    // The zero-delay timer fires only once exec has started its event loop, so the dialog is
    // checked while it is modal and shown, and is then closed from inside that loop.
    QTimer::singleShot(0, [&] {
      ran = true;
      EXPECT_TRUE(w()->isModal());
      EXPECT_TRUE(w()->isVisible());
      qobject_cast<QAbstractButton*>(FindComponent(w(), closer))->click();
    });
    dialog.exec();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(w()->isVisible());
  }
}

TEST(MessageDialogQuit, QuitButtonEndsTheProgramWithZero) {
  // The threadsafe style runs the death statement in a fresh run of the test binary, so the child
  // builds its own dialog there.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Passes only if the child exits with code 0; the std::exit(5) after exec makes a plain return
  // from exec fail the check.
  EXPECT_EXIT(
      {
        MessageDialog dialog("写入失败", "");
        QTimer::singleShot(0, [&] { FindComponentAs<QPushButton>(dialog.window(), "按钮2")->click(); });
        dialog.exec();
        std::exit(5);  // not reached: the button ends the program
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(MessageDialogPort, ErrorDialogOfTheQtPortIsTheModalMessageDialog) {
  QtMessagePort port;
  QString shown;
  // errorDialog blocks in its own modal run, so the check and the OK click are queued to run
  // inside that run.
  QTimer::singleShot(0, [&] {
    auto* active = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_TRUE(active);
    EXPECT_EQ(active->objectName(), QStringLiteral("MessageDialog"));
    shown = FindComponentAs<QPlainTextEdit>(active, "编辑框1")->toPlainText();
    FindComponentAs<QPushButton>(active, "按钮1")->click();
  });
  port.errorDialog("更新记录失败", "update t set a='1'");
  EXPECT_EQ(shown, QStringLiteral("更新记录失败"));
}

// Writes the dialog as it looks into $VX_SCREENSHOT_DIR (for reviewing its look).
TEST(MessageDialogLook, ScreenshotWhenAsked) {
  const char* dir = std::getenv("VX_SCREENSHOT_DIR");
  if (!dir) GTEST_SKIP() << "VX_SCREENSHOT_DIR not set";
  MessageDialog dialog("插入记录失败：UNIQUE constraint failed: jcb_zy_yj.ID",
                       "insert into jcb_zy_yj ([住院号],[收押金金额]) values ('Z0001','500.00')");
  dialog.window()->show();
  // grab renders the shown window into a pixmap, and save returns false when the file cannot be
  // written, which fails the expectation.
  EXPECT_TRUE(dialog.window()->grab().save(QString(dir) + "/message_dialog_collapsed.png"));
  FindComponentAs<QPushButton>(dialog.window(), "按钮3")->click();
  EXPECT_TRUE(dialog.window()->grab().save(QString(dir) + "/message_dialog_expanded.png"));
}

}  // namespace
}  // namespace vx
