// The suite's chooser by keyboard: Enter on a row chooses it, Enter in 查找
// chooses the only row left or takes the keys to the rows left, Esc cancels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QScrollBar>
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

TEST(FitColumnWidths, TheWidestGiveWayWhenTheColumnsDoNotFit) {
  using vx::suite::FitColumnWidths;
  EXPECT_EQ(FitColumnWidths({80, 60, 120}, 400, 48), (std::vector<int>{80, 60, 120}));
  EXPECT_EQ(FitColumnWidths({80, 60, 300}, 300, 48), (std::vector<int>{80, 60, 160}));
  EXPECT_EQ(FitColumnWidths({100, 60, 300, 200}, 400, 48), (std::vector<int>{100, 60, 120, 120}));
  // Never narrower than the narrowest a column may be.
  EXPECT_EQ(FitColumnWidths({100, 100, 100}, 90, 48), (std::vector<int>{48, 48, 48}));
  // Columns kept whole keep their widths; the others give way.
  EXPECT_EQ(FitColumnWidths({100, 60, 300, 200}, 400, 48, {true, false, false, true}),
            (std::vector<int>{100, 50, 50, 200}));
  // When even the narrowest others do not fit, all give way alike.
  EXPECT_EQ(FitColumnWidths({300, 60, 300}, 400, 48, {true, false, true}),
            (std::vector<int>{170, 60, 170}));
}

// Columns as wide as their texts, the chooser as wide as they are, over the
// window that opened it; without one, over the window in use.
TEST(ChoiceDialog, SizedToItsColumnsAndCentredOverTheWindowThatOpenedIt) {
  const vx::suite::ChoiceRows rows{{"门诊号", "状态", "挂号日期", "科室", "病人姓名", "医生"},
                                   {{"MZ0001", "已处理", "2026-12-1", "内科", "赵一", "李明"},
                                    {"MZ0002", "已处理", "2026-12-2", "外科", "欧阳长名", "王芳"}}};
  QDialog opener;
  opener.setGeometry(100, 80, 600, 400);
  opener.show();
  for (QWidget* parent : {static_cast<QWidget*>(&opener), static_cast<QWidget*>(nullptr)}) {
    SCOPED_TRACE(parent ? "over its parent" : "over the window in use");
    opener.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&opener));
    bool seen = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_TRUE(dialog);
      seen = true;
      auto* table = dialog->findChild<QTableWidget*>("选择列表");
      for (int c = 0; c < table->columnCount(); ++c)
        for (int r = 0; r < table->rowCount(); ++r)
          EXPECT_GT(table->columnWidth(c), table->fontMetrics().horizontalAdvance(table->item(r, c)->text()));
      EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0);
      const QPoint offset = dialog->frameGeometry().center() - opener.frameGeometry().center();
      EXPECT_LE(offset.manhattanLength(), 4) << offset.x() << "," << offset.y();
      EXPECT_TRUE(dialog->screen()->availableGeometry().contains(dialog->frameGeometry()));
      dialog->reject();
    });
    EXPECT_EQ(vx::suite::RunChoiceDialog(parent, "选择挂号", rows), std::nullopt);
    EXPECT_TRUE(seen);
  }
}

}  // namespace
