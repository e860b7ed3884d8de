/*
 * Drives the real Qt dialogs from inside their own modal loops. Each check is queued on a
 * zero-delay timer before the blocking call. When the dialog's loop fires the timer, the active
 * modal widget is that dialog, so the check inspects it and then closes it with a button, a key or
 * reject, letting the blocking call return. The fixture sets the caption and installs the Qt port,
 * and TearDown clears the default port.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <algorithm>
#include <QTimer>
#include <functional>

#include "shared/messages.h"
#include "shared/module_values.h"
#include "shared/qt_message_port.h"
#include "tests/support/gui_test_app.h"

namespace vx {
namespace {

// Acts on the message box once it runs its own loop.
void OnBox(std::function<void(QMessageBox*)> act) {
  // A zero timer fires only once an event loop runs, here the message box's modal loop, so the box
  // already exists when the lambda looks for it.
  QTimer::singleShot(0, [act] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_TRUE(box) << "no message box is open";
    act(box);
  });
}

class QtMessagePortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Module().messageCaption = "演示医院信息系统";
    InstallQtMessagePort();
  }
  void TearDown() override { SetDefaultMessagePort(nullptr); }
};

TEST_F(QtMessagePortTest, MessageBoxIsTopmostWithTitleIconAndOk) {
  struct Case {
    std::optional<int> kind;
    QString title;
    QMessageBox::Icon icon;
  } cases[] = {
      {std::nullopt, "演示医院信息系统", QMessageBox::Information},
      {1, "警告", QMessageBox::Warning},
      {2, "错误", QMessageBox::Critical},
      {7, "提示", QMessageBox::Information},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title.toStdString());
    bool seen = false;
    OnBox([&](QMessageBox* box) {
      seen = true;
      EXPECT_EQ(box->windowTitle(), c.title);
      EXPECT_EQ(box->icon(), c.icon);
      EXPECT_TRUE(box->windowFlags() & Qt::WindowStaysOnTopHint);
      EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
      EXPECT_EQ(box->button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
      // Markup in a message is shown as it stands; "\r\n" is one line break.
      EXPECT_EQ(box->textFormat(), Qt::PlainText);
      // "\r\n" becomes a single "\n", and "<b>" stays as literal text.
      EXPECT_EQ(box->text(), QStringLiteral("a<b>\nc"));
      box->button(QMessageBox::Ok)->click();
    });
    ShowMessage("a<b>\r\nc", c.kind);
    // seen proves the check ran inside this call's dialog, rather than the call returning without
    // showing one.
    EXPECT_TRUE(seen);
  }
}

TEST_F(QtMessagePortTest, QuestionIsOkOnlyForOk) {
  struct Case {
    const char* how;
    std::function<void(QMessageBox*)> act;
    int want;
  } cases[] = {
      {"ok", [](QMessageBox* b) { b->button(QMessageBox::Ok)->click(); }, 1},
      {"cancel", [](QMessageBox* b) { b->button(QMessageBox::Cancel)->click(); }, 0},
      {"esc",
       [](QMessageBox* b) {
         QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QApplication::sendEvent(b, &esc);
       },
       0},
      {"close box", [](QMessageBox* b) { b->close(); }, 0},
  };
  // Only the OK button gives 1; Cancel, Escape and closing the window each give 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    OnBox([&](QMessageBox* box) {
      EXPECT_EQ(box->windowTitle(), QStringLiteral("演示医院信息系统"));
      EXPECT_EQ(box->icon(), QMessageBox::Question);
      EXPECT_TRUE(box->windowFlags() & Qt::WindowStaysOnTopHint);
      EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Ok));
      EXPECT_EQ(box->button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
      EXPECT_EQ(box->button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
      c.act(box);
    });
    EXPECT_EQ(AskConfirm("住院号：Z0001\r\n确定出院吗？"), c.want);
  }
}

TEST_F(QtMessagePortTest, NumberBoxAsksWithTheSystemsButtons) {
  struct Case {
    const char* how;
    QDialogButtonBox::StandardButton button;
    std::optional<double> want;
  } cases[] = {{"ok", QDialogButtonBox::Ok, 2.5}, {"cancel", QDialogButtonBox::Cancel, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // Same timer technique for the number input dialog. The dialog opens at the passed default of
    // 3.0, the check sets 2.5 and presses OK or Cancel. OK returns the set value and Cancel
    // returns no value.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
      ASSERT_TRUE(box) << "no input box is open";
      EXPECT_EQ(box->windowTitle(), QStringLiteral("退药数量"));
      EXPECT_EQ(box->labelText(), QStringLiteral("数量："));
      EXPECT_EQ(box->doubleValue(), 3.0);
      // The dialog's own button box is found as a child so that its button texts can be checked.
      auto* buttons = box->findChild<QDialogButtonBox*>();
      ASSERT_TRUE(buttons);
      EXPECT_EQ(buttons->button(QDialogButtonBox::Ok)->text(), QStringLiteral("确定"));
      EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
      box->setDoubleValue(2.5);
      buttons->button(c.button)->click();
    });
    EXPECT_EQ(AskNumberInBox(nullptr, "退药数量", "数量：", 3.0), c.want);
  }
}

// What a window manager's title bar needs to show a whole title: the title
// drawn bold, beside the window's icon and three buttons, each as wide as a
// title bar is high.
int TitleNeeds(const QWidget* box) {
  // Estimates the width needed as the bold title's advance plus four bar heights (the icon and
  // three buttons), with the bar height at least 20 pixels. For example, a 150-pixel title with a
  // 20-pixel bar needs 230.
  QFont font = QApplication::font("QMdiSubWindowTitleBar");
  font.setBold(true);
  const int bar = std::max(box->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, box), 20);
  return QFontMetrics(font).horizontalAdvance(box->windowTitle()) + 4 * bar;
}

TEST_F(QtMessagePortTest, BoxesAreAtLeastAsWideAsTheirTitle) {
  // A longer caption makes the title wide enough for the width check to mean something.
  Module().messageCaption = "维斯拓医院信息系统";
  struct Seen {
    int width = 0, needs = 0;
  };
  auto look = [](Seen& seen, QDialog* box) {
    seen.width = box->width();
    seen.needs = TitleNeeds(box);
    // reject closes any of the three dialogs, so each blocking call below returns.
    box->reject();
  };
  Seen message, question, number;
  OnBox([&](QMessageBox* box) { look(message, box); });
  ShowMessage("好");
  OnBox([&](QMessageBox* box) { look(question, box); });
  AskConfirm("退出吗？");
  // The number box is not a QMessageBox, so it is looked up directly as a QDialog.
  QTimer::singleShot(0, [&] { look(number, qobject_cast<QDialog*>(QApplication::activeModalWidget())); });
  AskNumberInBox(nullptr, "维斯拓医院信息系统", "数量：", 1.0);
  for (const auto& [what, seen] : {std::pair{"message", &message}, {"question", &question}, {"number", &number}}) {
    // Requiring more than 100 pixels keeps the comparison below from passing trivially on a tiny
    // title.
    EXPECT_GT(seen->needs, 100) << what;
    EXPECT_GE(seen->width, seen->needs) << what;
  }
}

}  // namespace
}  // namespace vx
