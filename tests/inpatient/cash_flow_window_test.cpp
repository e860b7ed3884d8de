// The cash-flow window as the desktop opens it: the built Vextodll.so in a
// program folder, its export 现金流量表 called through the module call while
// a QApplication runs. The window is found as the active modal window,
// looked at, pictured, and closed with its frame's close button.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPixmap>
#include <QTabWidget>
#include <QTableView>
#include <cstdlib>

#include "tests/desktop/test_program_folder.h"
#include "tests/inpatient/window_test_fixture.h"
#include "tests/support/gui_test_app.h"

namespace {

struct Seen {
  bool found = false;
  std::string objectName, windowTitle, frameTitle;
  QSize size;
  std::vector<std::string> tabs;
  int rows1 = -1, rows2 = -1;
  std::vector<std::string> columns1, columns2;
  bool picture = false;
};

TEST(CashFlowWindow, OpensThroughTheExportWithBothPagesEmptyAndClosesByItsFrame) {
  vx::test::TestProgramFolder folder("cash_flow_window");
  vx::test::PrepareLibraryFolder(folder);
  const std::string picture = folder.file("cash_flow_window.png");

  Seen seen;
  const int result =
      vx::test::CallExportAndLook(folder.path(), "现金流量表", "1", "", [&](QWidget* w) {
        seen.found = true;
        seen.objectName = w->objectName().toStdString();
        seen.windowTitle = w->windowTitle().toStdString();
        seen.size = w->size();
        seen.frameTitle = vx::test::FrameTitle(w);
        if (auto* tabs = w->findChild<QTabWidget*>(QStringLiteral("选择夹1")))
          for (int i = 0; i < tabs->count(); ++i)
            seen.tabs.push_back(tabs->tabText(i).toStdString());
        auto* list1 = w->findChild<QTableView*>(QStringLiteral("超级列表框1"));
        auto* list2 = w->findChild<QTableView*>(QStringLiteral("超级列表框2"));
        seen.rows1 = list1 ? list1->model()->rowCount() : -1;
        seen.rows2 = list2 ? list2->model()->rowCount() : -1;
        seen.columns1 = vx::test::ColumnTitles(w, "超级列表框1");
        seen.columns2 = vx::test::ColumnTitles(w, "超级列表框2");
        seen.picture = vx::test::SavePicture(w, picture, "cash_flow_window.png");
      });
  EXPECT_EQ(result, 1);  // a window was shown and has been closed
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.objectName, "CashFlowWindow");
  EXPECT_EQ(seen.windowTitle, "现金流量表");
  EXPECT_EQ(seen.frameTitle, "现金流量表");
  EXPECT_EQ(seen.size, QSize(800, 527));
  EXPECT_EQ(seen.tabs, (std::vector<std::string>{"押金收入流量表", "住院收入流量表"}));
  EXPECT_EQ(seen.rows1, 0);
  EXPECT_EQ(seen.rows2, 0);
  EXPECT_EQ(seen.columns1,
            (std::vector<std::string>{"*", "机台号", "结存日期", "收押金金额", "描述"}));
  EXPECT_EQ(seen.columns2, (std::vector<std::string>{"*", "机台号", "结存日期", "收入金额", "描述"}));
  EXPECT_TRUE(seen.picture);
}

}  // namespace
