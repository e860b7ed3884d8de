// The reminder viewer and pop-up of the suite, loaded from the build's
// program folder and called as the desktop calls them, on the test folder's
// connection.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <cstdlib>

#include "platform/module/module_call.h"
#include "platform/ui/message_port.h"
#include "shared/sql_operations.h"
#include "tests/desktop/test_program_folder.h"
#include "tests/support/gui_test_app.h"

namespace {

class ReminderModules : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.WriteConnection();
    folder.WriteUserInfo("", "zhang", "护士");
    folder.Exec("insert into list_tx ([提醒编号],[提醒标题],[提醒内容],[发送人],[提醒日期]) values "
                "('1','交班会','三楼会议室','住院部','2000-1-1'),('2','明年','','','2999-1-1'),"
                "('3','已读','','','2000-1-1'),('4','别人的','','','2000-1-1')");
    folder.Exec("insert into list_tx_js ([提醒编号],[提醒用户],[接收状态]) values "
                "('1','zhang',''),('2','zhang',''),('3','zhang','Y'),('4','li','')");
  }
  std::string Receipts() {
    std::string out;
    for (const char* n : {"1", "2", "3"})
      out += vx::SelectField(folder.db(), "list_tx_js", "接收状态",
                             std::string("[提醒编号]='") + n + "' and [提醒用户]='zhang'") + ",";
    return out;
  }
  int Call(const char* library, const char* function, intptr_t first, const std::string& ref) {
    return vx::CallModuleFunction(std::getenv("VX_BIN_DIR"), library, function, first, ref, "",
                                  "");
  }

  vx::test::TestProgramFolder folder{"reminder_modules"};
  vx::ScriptedMessagePort port;
  vx::ScopedMessagePort scoped{port};
};

TEST_F(ReminderModules, ViewerListsTheUsersRemindersAndMarksThemRead) {
  int rows = -1;
  std::string status;
  QTimer::singleShot(0, [&] {
    QWidget* viewer = QApplication::activeModalWidget();
    ASSERT_NE(viewer, nullptr);
    auto* table = viewer->findChild<QTableWidget*>("提醒列表");
    rows = table->rowCount();
    table->setCurrentCell(0, 0);
    viewer->findChild<QPushButton*>("已读_按钮")->click();
    status = table->item(0, 3)->text().toStdString();
    viewer->findChild<QPushButton*>("关闭_按钮")->click();
  });
  EXPECT_EQ(Call("notelist.so", "提醒查看", 0, vx::ConnectionRefText(folder.db())), 1);
  EXPECT_EQ(rows, 3);
  EXPECT_EQ(status, "已读");
  EXPECT_EQ(Receipts(), "Y,,Y,");
}

TEST_F(ReminderModules, PopUpShowsOnlyDueRemindersAndNeedsADatabaseReference) {
  int shown = -1;
  QTimer::singleShot(0, [&] {
    QWidget* popUp = QApplication::activeModalWidget();
    ASSERT_NE(popUp, nullptr);
    shown = popUp->findChild<QListWidget*>("提醒列表")->count();
    popUp->findChild<QPushButton*>("全部已读_按钮")->click();
  });
  EXPECT_EQ(Call("alertpop.so", "提醒实时弹窗", reinterpret_cast<intptr_t>(&folder.db()), ""), 1);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(Receipts(), "Y,,Y,");

  // Nothing due any more, or no database reference: no window at all.
  bool windowSeen = false;
  QTimer::singleShot(0, [&] {
    if (QWidget* w = QApplication::activeModalWidget()) {
      windowSeen = true;
      w->close();
    }
  });
  EXPECT_EQ(Call("alertpop.so", "提醒实时弹窗", reinterpret_cast<intptr_t>(&folder.db()), ""), 0);
  int notADatabase = 0;
  EXPECT_EQ(Call("alertpop.so", "提醒实时弹窗", reinterpret_cast<intptr_t>(&notADatabase), ""), 0);
  // An aligned address that no mapping holds: refused, nothing read there.
  EXPECT_EQ(Call("alertpop.so", "提醒实时弹窗", 4096, ""), 0);
  QApplication::processEvents();
  EXPECT_FALSE(windowSeen);
}

}  // namespace
