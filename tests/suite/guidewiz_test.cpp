// The beginner's wizard: a modal window over the caller's window that returns
// when it is closed, by its close button or after its last page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>

#include "platform/module/module_call.h"
#include "tests/support/gui_test_app.h"

namespace {

int CallWizard(intptr_t window) {
  return vx::CallModuleFunction(std::getenv("VX_BIN_DIR"), "guidewiz.so", "系统新手向导", window,
                                "0", "", "");
}

TEST(Guidewiz, ReturnsWhenClosed) {
  QMainWindow main;
  main.show();
  QWidget* seenParent = nullptr;
  QTimer::singleShot(0, [&] {
    QWidget* wizard = QApplication::activeModalWidget();
    ASSERT_NE(wizard, nullptr);
    seenParent = wizard->parentWidget();
    wizard->findChild<QPushButton*>("关闭_按钮")->click();
  });
  EXPECT_EQ(CallWizard(static_cast<intptr_t>(main.winId())), 1);
  EXPECT_EQ(seenParent, &main);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(Guidewiz, LastPageFinishes) {
  int pagesWalked = 0;
  QTimer::singleShot(0, [&] {
    QWidget* wizard = QApplication::activeModalWidget();
    ASSERT_NE(wizard, nullptr);
    auto* next = wizard->findChild<QPushButton*>("下一步_按钮");
    while (QApplication::activeModalWidget() == wizard && pagesWalked < 20) {
      next->click();
      ++pagesWalked;
    }
  });
  EXPECT_EQ(CallWizard(0), 1);  // no window: the wizard stands alone
  EXPECT_EQ(pagesWalked, 5);
}

}  // namespace
