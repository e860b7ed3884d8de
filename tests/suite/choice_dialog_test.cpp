// The suite's chooser by keyboard: Enter on a row chooses it, Enter in 查找
// chooses the only row left or takes the keys to the rows left, Esc cancels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>

#include "suite/choice/choice_dialog.h"
#include "tests/support/gui_test_app.h"

namespace {

// A key typed, or text typed, into whatever has the keyboard.
struct Input {
  Qt::Key key = Qt::Key_unknown;
  const char* text = nullptr;
};

TEST(ChoiceDialog, KeyboardChoosesAndCancels) {
  const vx::suite::ChoiceRows rows{{"住院号", "病人姓名"},
                                   {{"ZY1", "张三"}, {"ZY2", "李四"}, {"ZY13", "张五"}}};
  const struct {
    const char* how;
    std::vector<Input> typed;
    std::optional<std::size_t> chosen;
  } cases[] = {
      {"Enter in an empty 查找 then Enter on the first row", {{Qt::Key_Return}, {Qt::Key_Return}}, 0},
      {"Tab to the rows, Down, Enter", {{Qt::Key_Tab}, {Qt::Key_Down}, {Qt::Key_Enter}}, 1},
      {"the only row left", {{Qt::Key_unknown, "zy2"}, {Qt::Key_Return}}, 1},
      {"two rows left, Enter, Down, Enter",
       {{Qt::Key_unknown, "ZY1"}, {Qt::Key_Return}, {Qt::Key_Down}, {Qt::Key_Return}},
       2},
      {"no row left", {{Qt::Key_unknown, "ZY9"}, {Qt::Key_Return}, {Qt::Key_Escape}}, std::nullopt},
      {"Esc in 查找", {{Qt::Key_Escape}}, std::nullopt},
      {"Esc on the rows", {{Qt::Key_Tab}, {Qt::Key_Escape}}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    bool closedByKeys = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_TRUE(dialog);
      ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
      for (const Input& in : c.typed) {
        ASSERT_TRUE(dialog->isVisible() && QApplication::focusWidget()) << "closed before every key was typed";
        if (in.text)
          QTest::keyClicks(QApplication::focusWidget(), QString::fromUtf8(in.text));
        else
          QTest::keyClick(QApplication::focusWidget(), in.key);
      }
      closedByKeys = !dialog->isVisible();
      if (!closedByKeys) dialog->reject();
    });
    EXPECT_EQ(vx::suite::RunChoiceDialog(nullptr, "选择住院登记", rows), c.chosen);
    EXPECT_TRUE(closedByKeys);
  }
}

}  // namespace
