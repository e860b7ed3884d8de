// The console's pages and the left panel's tabs of the stored main window:
// the page kept in systeminfo.ini and restored at start, the navigation
// buttons that follow the page, the flow order of the arrow buttons, and the
// three left-tab buttons.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QMainWindow>
#include <QTabWidget>
#include <QTreeWidget>
#include <memory>
#include <optional>

#include "desktop/console_pages.h"
#include "desktop/form_components.h"
#include "desktop/left_panel.h"
#include "desktop/shell_globals.h"
#include "platform/os/ini_file.h"
#include "platform/ui/form_loader.h"
#include "platform/ui/message_port.h"
#include "shared/settings.h"
#include "tests/desktop/test_program_folder.h"
#include "tests/support/answer_matchers.h"
#include "tests/support/gui_test_app.h"

namespace {

class PagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vx::RegisterShellFormComponents();
    window.reset(qobject_cast<QMainWindow*>(vx::LoadForm("MainWindow")));
    ASSERT_TRUE(window);
    vx::BindConsolePageHandlers(window.get(), window.get());
    vx::BindLeftPanelButtons(window.get(), window.get());
    console = vx::FindComponentAs<QTabWidget>(window.get(), "选择夹2");
    left = vx::FindComponentAs<QTabWidget>(window.get(), "选择夹1");
    ASSERT_TRUE(console && left);
  }
  void TearDown() override { vx::Shell().mainDatabase = nullptr; }

  // The flow rows, inserted out of order: 流程子夹 0, 2, 3, 3, 5 and 60 (a
  // page the console does not have).
  void AddFlowRows() {
    folder.Exec("create table if not exists system_button_work (ID integer primary key, "
                "[流程子夹] int)");
    folder.Exec("insert into system_button_work ([流程子夹]) values "
                "('5'),('0'),('3'),('60'),('2'),('3')");
    vx::Shell().mainDatabase = &folder.db();
  }

  QAbstractButton* Button(const char* name) {
    return vx::FindComponentAs<QAbstractButton>(window.get(), name);
  }
  bool Shown(const char* name) { return vx::FindComponent(window.get(), name)->isVisibleTo(window.get()); }
  std::string Ini(const char* section, const char* key) {
    return vx::ReadSetting(folder.file("systeminfo.ini"), section, key, "<missing>");
  }
  // Page, back button, both arrows and the stored page agree.
  void ExpectConsoleOn(int page) {
    EXPECT_EQ(console->currentIndex(), page);
    EXPECT_EQ(Shown("主_返回_超级按钮"), page > 0);
    EXPECT_EQ(Shown("下_超级按钮"), page > 1);
    EXPECT_EQ(Shown("右_超级按钮"), page > 1);
    EXPECT_EQ(Ini("erpvexto", "conmain"), std::to_string(page));
  }

  vx::test::TestProgramFolder folder{"console_pages"};
  vx::ScriptedMessagePort port;
  vx::ScopedMessagePort scoped{port};
  std::unique_ptr<QMainWindow> window;
  QTabWidget* console = nullptr;
  QTabWidget* left = nullptr;
};

TEST_F(PagesTest, StoredConsolePageIsRestoredAndStoredBack) {
  struct Case {
    std::optional<std::string> stored;  // nullopt: no key
    int pageBefore;
    int expected;
  };
  const Case cases[] = {
      {std::nullopt, 0, 0},
      {"3.7", 0, 3},   // the fraction is cut off
      {"1", 0, 1},     // the workbench: back button, no arrows
      {"53", 0, 53},   // the last page
      {"2", 0, 2},
      {"-0.9", 4, 0},  // cut to 0
      {"abc", 4, 0},   // no number reads as 0
      {"", 4, 0},
      {"54", 5, 5},    // a page the console does not have keeps its own page
      {"-2", 6, 6},
      {"1e12", 7, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.value_or("<missing>"));
    std::remove(folder.file("systeminfo.ini").c_str());
    if (c.stored) vx::IniWrite(folder.file("systeminfo.ini"), "erpvexto", "conmain", *c.stored);
    console->setCurrentIndex(c.pageBefore);
    vx::RestoreConsolePage(window.get());
    ExpectConsoleOn(c.expected);
  }
  // The other keys of the file are kept.
  vx::IniWrite(folder.file("systeminfo.ini"), "erpvexto", "txs", "7");
  vx::ShowConsolePage(window.get(), 2);
  EXPECT_EQ(Ini("erpvexto", "txs"), "7");
}

TEST_F(PagesTest, WorkbenchBackAndCollaborationTree) {
  Button("工作台_超级按钮")->click();
  ExpectConsoleOn(1);
  vx::ShowConsolePage(window.get(), 5);
  Button("主_返回_超级按钮")->click();
  ExpectConsoleOn(0);
  vx::ShowConsolePage(window.get(), 4);
  auto* tree = vx::FindComponentAs<QTreeWidget>(window.get(), "协作_树型框");
  ASSERT_GT(tree->topLevelItemCount(), 0);
  // Tabbing into the tree makes its first item current without selecting
  // it: the console stays where it was.
  QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
  QApplication::sendEvent(tree, &focus);
  ASSERT_EQ(tree->currentItem(), tree->topLevelItem(0));
  ExpectConsoleOn(4);
  tree->setCurrentItem(tree->topLevelItem(1));
  ExpectConsoleOn(0);
}

TEST_F(PagesTest, AdjacentFlowPageFollowsTheFlowOrder) {
  AddFlowRows();
  struct Case {
    int page, direction, expected;
  };
  const Case cases[] = {
      {2, 1, 3}, {2, 0, 0},   {3, 0, 2},   {5, 0, 3},   {5, 1, 60},
      {3, 1, 3},    // the walk stops at the first 3, whose next row is the second 3
      {60, 1, 60},  // the last row has no next one
      {0, 0, 0},    // the first row has no previous one
      {7, 1, 7},  {7, 0, 7},  // not a flow page
  };
  for (const Case& c : cases)
    EXPECT_EQ(vx::test::Reached(vx::FindAdjacentFlowPage(folder.db(), c.page, c.direction)), c.expected)
        << c.page << " " << c.direction;
}

TEST_F(PagesTest, ArrowButtonsStepThroughTheFlowPages) {
  AddFlowRows();
  struct Case {
    int from;
    const char* button;
    int expected;
  };
  const Case cases[] = {
      {2, "右_超级按钮", 3},
      {2, "下_超级按钮", 2},   // the preceding row is page 0: never back to the home page
      {5, "下_超级按钮", 3},
      {3, "右_超级按钮", 3},   // two rows of page 3
      {5, "右_超级按钮", 5},   // the next row names a page the console does not have
      {17, "右_超级按钮", 17}, // an empty page is in no flow
      {17, "下_超级按钮", 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " from " + std::to_string(c.from));
    vx::ShowConsolePage(window.get(), c.from);
    Button(c.button)->click();
    ExpectConsoleOn(c.expected);
  }
}

TEST_F(PagesTest, ArrowsWithoutAConnectionKeepThePage) {
  vx::ShowConsolePage(window.get(), 3);
  Button("右_超级按钮")->click();
  ExpectConsoleOn(3);
}

TEST_F(PagesTest, LeftTabButtonsChooseAndStoreThePage) {
  const char* buttons[] = {"业务_超级按钮", "管理_超级按钮", "协作_超级按钮"};
  const char* letters[] = {"A", "B", "C"};
  for (int page : {1, 2, 0, 0}) {  // the last click is on the button already pressed
    SCOPED_TRACE(page);
    Button(buttons[page])->click();
    EXPECT_EQ(left->currentIndex(), page);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Button(buttons[i])->isChecked(), i == page) << i;
    EXPECT_EQ(Ini("mainosi", "num_x"), letters[page]);
  }
  // The stored buttons have no pictures: the pressed one must still look
  // pressed, or nothing tells which page the panel shows.
  QAbstractButton* pressed = Button(buttons[0]);
  QAbstractButton* released = Button(buttons[1]);
  ASSERT_EQ(pressed->size(), released->size());
  released->setText(pressed->text());
  EXPECT_NE(pressed->grab().toImage(), released->grab().toImage());
}

TEST_F(PagesTest, StoredLeftPageIsRestored) {
  const char* buttons[] = {"业务_超级按钮", "管理_超级按钮", "协作_超级按钮"};
  struct Case {
    std::optional<std::string> stored;
    int expected;  // -1: nothing changes
  };
  const Case cases[] = {
      {std::nullopt, 0}, {"A", 0}, {"B", 1}, {"C", 2},
      {"D", -1}, {"b", -1}, {"", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.value_or("<missing>"));
    std::remove(folder.file("systeminfo.ini").c_str());
    if (c.stored) vx::IniWrite(folder.file("systeminfo.ini"), "mainosi", "num_x", *c.stored);
    // Before: the collaboration page, with the business and collaboration
    // buttons both pressed, so a restore that changes nothing shows.
    left->setCurrentIndex(2);
    Button(buttons[0])->setChecked(true);
    Button(buttons[1])->setChecked(false);
    Button(buttons[2])->setChecked(true);
    vx::RestoreLeftPanel(left, Button(buttons[0]), Button(buttons[1]), Button(buttons[2]));
    if (c.expected < 0) {
      EXPECT_EQ(left->currentIndex(), 2);
      EXPECT_TRUE(Button(buttons[0])->isChecked());
      EXPECT_FALSE(Button(buttons[1])->isChecked());
      EXPECT_TRUE(Button(buttons[2])->isChecked());
    } else {
      EXPECT_EQ(left->currentIndex(), c.expected);
      for (int i = 0; i < 3; ++i) EXPECT_EQ(Button(buttons[i])->isChecked(), i == c.expected) << i;
    }
    // Restoring never writes the key.
    EXPECT_EQ(Ini("mainosi", "num_x"), c.stored.value_or("<missing>"));
  }
}

}  // namespace
