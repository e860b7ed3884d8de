// The main window after its created handler: caption, label and greeting,
// the stored components, the minimum size, the stored console page and the
// cooperation tree; a failed connection ends before the splash window, and an
// account the check refuses never sees the main window.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include <QAbstractButton>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QLineEdit>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "desktop/account_check.h"
#include "desktop/form_components.h"
#include "desktop/main_window.h"
#include "desktop/shell_globals.h"
#include "desktop/splash_window.h"
#include "desktop/startup.h"
#include "platform/datafile/protected_value_file.h"
#include "platform/os/ini_file.h"
#include "platform/os/program_folder.h"
#include "platform/os/security_settings.h"
#include "platform/ui/form_loader.h"
#include "platform/ui/list_view.h"
#include "platform/ui/message_port.h"
#include "shared/local_files.h"
#include "shared/number_text.h"
#include "shared/settings.h"
#include "shared/sql_operations.h"
#include "shared/sql_text.h"
#include "shared/text_cipher.h"
#include "tests/desktop/test_program_folder.h"
#include "tests/support/answer_matchers.h"
#include "tests/support/focus_walk.h"
#include "tests/support/gui_test_app.h"

namespace {

class MainWindowTest : public ::testing::Test {
 protected:
  // SetUp gives every test the same program folder: system info, images, a connection, database
  // rows and two active accounts. The caption expected in the first test, "医院信息系统-3.1", is built
  // from the 软件名称 and 版本号 rows inserted here, joined by a hyphen.
  void SetUp() override {
    folder.WriteSystemInfo("显示名", "副标题");
    folder.WriteImages();
    folder.WriteConnection();
    folder.db();
    folder.Exec("insert into system_info ([项目],[项目值]) values ('企业名称','示范医院'),"
                "('软件名称','医院信息系统'),('版本号','3.1')");
    // The fixture keeps nostepwin at "Y". Only the refusal test rewrites it, to "N", after copying
    // in the wizard module.
    vx::IniWrite(folder.file("sysset.ini"), "vextoraset", "nostepwin", "Y");
    // The account check of the created handler lets only active accounts in.
    vx::test::AddAccount(folder, "admin", "demo-admin", "管理员");
    // A second active account with a role other than 管理员, used by the platform label test.
    vx::test::AddAccount(folder, "clerk", "demo-clerk", "住院收费员");
    vx::InitMessageCaption();
  }
  // Each test gets a new folder instance, so ini keys written by one test, such as conmain or
  // num_x, are not there in the next.
  vx::test::TestProgramFolder folder{"main_window"};
  vx::ScriptedMessagePort port;
  // Declared after port, so it is destroyed first and port outlives the time it is registered as
  // the message port.
  vx::ScopedMessagePort scoped{port};
};

// The first user-info field is empty here. The caption therefore comes from the database's
// software name and version, and 标签3 shows the company name. The stored conmain "3.7" opens 选择夹2
// on page 3 with the back button visible; without that key (next test) the page is 0 and the
// button hidden.
TEST_F(MainWindowTest, CreatedHandlerFillsCaptionLabelAndGreeting) {
  folder.WriteUserInfo("", "admin", "管理员");
  vx::IniWrite(folder.file("systeminfo.ini"), "erpvexto", "conmain", "3.7");
  // Load returns the shell object; only its window is deleted at the end, the shell object itself
  // is not deleted in this test.
  vx::MainWindow* shell = vx::MainWindow::Load();
  QMainWindow* w = shell->window();
  EXPECT_EQ(w->windowTitle().toStdString(), "医院信息系统-3.1");
  EXPECT_EQ(vx::FindComponentAs<QLabel>(w, "标签3")->text().toStdString(), "示范医院");
  EXPECT_EQ(vx::FindComponentAs<QLabel>(w, "欢迎用户_标签")->text().toStdString(), "admin 您好！");
  EXPECT_EQ(w->minimumSize(), QSize(780, 588));
  EXPECT_EQ(vx::FindComponentAs<QTabWidget>(w, "选择夹2")->currentIndex(), 3);
  EXPECT_TRUE(vx::FindComponent(w, "主_返回_超级按钮")->isVisibleTo(w));
  // Both timers run at 300000 ms, that is five minutes.
  EXPECT_EQ(vx::FindComponentAs<vx::TimerComponent>(w, "时钟3")->interval(), 300000);
  EXPECT_EQ(vx::FindComponentAs<vx::TimerComponent>(w, "时钟2")->interval(), 300000);
  // By the time Load returns, the splash window has already been closed.
  EXPECT_FALSE(vx::IsSplashWindowOpen());
  // The shell globals hold the address, as an integer, of the 外部数据库 component's own database
  // object.
  EXPECT_EQ(vx::Shell().databaseRefAddress,
            reinterpret_cast<intptr_t>(
                &vx::FindComponentAs<vx::DatabaseComponent>(w, "外部数据库")->database()));
  // No message box of any kind came during the load.
  EXPECT_TRUE(port.entries.empty());
  delete w;
}

// A non-empty first user-info field changes two things. The caption becomes the folder's display
// name and subtitle joined by " - ", and 标签3 shows that field instead of the company name.
TEST_F(MainWindowTest, PlatformLabelGivesTheStoredCaption) {
  folder.WriteUserInfo("住院部", "clerk", "住院收费员");
  QMainWindow* w = vx::MainWindow::Load()->window();
  EXPECT_EQ(w->windowTitle().toStdString(), "显示名 - 副标题");
  EXPECT_EQ(vx::FindComponentAs<QLabel>(w, "标签3")->text().toStdString(), "住院部");
  EXPECT_EQ(vx::FindComponentAs<QTabWidget>(w, "选择夹2")->currentIndex(), 0);
  EXPECT_FALSE(vx::FindComponent(w, "主_返回_超级按钮")->isVisibleTo(w));
  delete w;
}

// Every name must resolve to a component of the loaded window, not just the top-level ones.
TEST_F(MainWindowTest, StoredWindowHoldsItsComponents) {
  folder.WriteUserInfo("", "admin", "管理员");
  QMainWindow* w = vx::MainWindow::Load()->window();
  for (const char* name :
       {"外部数据库", "图片框1", "平台信息_外形框", "图片框2", "标签3", "欢迎用户_标签", "图片框3",
        "编辑框1", "标签5", "选择框1", "标签4", "提醒数", "提醒_超级框", "模块_超级框", "报表_超级框",
        "模块_标签", "报表_标签", "模块设置_超级按钮", "报表刷新_超级按钮", "主_帮助_标签",
        "主_公司主页_标签", "状态条1", "状态外形框1", "状态标签1", "状态标签4", "时钟2", "时钟3",
        "客户1", "选择夹1", "业务_超级按钮", "管理_超级按钮", "协作_超级按钮", "管理_树型框",
        "信息_标签", "协作_树型框", "业务_树型框", "选择夹2", "真_工作台", "主_返回_超级按钮",
        "下_超级按钮", "右_超级按钮", "工作台_超级按钮", "宽顶横条", "细顶横条", "主细分界_外形框", "选择夹_外形框1",
        "图片框4", "图片框5", "图片框6", "模块报表_图片框", "模块_图片框", "报表_图片框",
        "医院_控制台图片框", "采购_工作台图片框", "总监_工作台图片框", "真_流程按钮1",
        "真_流程按钮15", "真_流程箭头1", "真_流程箭头15", "执行功能", "流程功能"})
    EXPECT_NE(vx::FindComponent(w, name), nullptr) << name;
  // 选择夹2 holds 54 pages and 选择夹1 holds 3; the page indexes used by other tests fall within these
  // counts.
  EXPECT_EQ(vx::FindComponentAs<QTabWidget>(w, "选择夹2")->count(), 54);
  EXPECT_EQ(vx::FindComponentAs<QTabWidget>(w, "选择夹1")->count(), 3);
  // Buttons of their own choose the pages: neither shows tab headers.
  for (const char* name : {"选择夹1", "选择夹2"})
    EXPECT_TRUE(vx::FindComponentAs<QTabWidget>(w, name)->tabBar()->isHidden()) << name;
  // Tag texts are read from the stored flow button and flow arrow as they stand.
  EXPECT_EQ(vx::ComponentTagText(vx::FindComponent(w, "真_流程按钮15")), "115001");
  EXPECT_EQ(vx::ComponentTagText(vx::FindComponent(w, "真_流程箭头7")), "207001");
  // Actions are found by their object name, not by their displayed text.
  for (const char* action : {"备份与恢复", "个人设置", "注销", "退出", "系统帮助", "系统客户端配置帮助",
                             "新手向导", "访问公司主页", "刷新", "全部展开", "全部收缩"})
    EXPECT_NE(w->findChild<QAction*>(action), nullptr) << action;

  // The cooperation tree: three roots with their leaves and identity cards.
  auto* tree = vx::FindComponentAs<QTreeWidget>(w, "协作_树型框");
  ASSERT_EQ(tree->topLevelItemCount(), 3);
  std::string shown;
  // Builds one string in the form "root:card leaf=card ...;". Roots carry 0 in Qt::UserRole, and
  // leaves carry identity cards 10000001 to 10000009, numbered on across the three roots.
  for (int r = 0; r < 3; ++r) {
    QTreeWidgetItem* root = tree->topLevelItem(r);
    shown += root->text(0).toStdString() + ":" +
             std::to_string(root->data(0, Qt::UserRole).toLongLong());
    for (int c = 0; c < root->childCount(); ++c)
      shown += " " + root->child(c)->text(0).toStdString() + "=" +
               std::to_string(root->child(c)->data(0, Qt::UserRole).toLongLong());
    shown += ";";
  }
  EXPECT_EQ(shown,
            "事务:0 发起事务=10000001 事务中心=10000002;"
            "提醒:0 收取提醒=10000003 发起提醒=10000004 提醒管理=10000005;"
            "通讯:0 发送信息=10000006 视频会议=10000007 邮件中心=10000008 监控中心=10000009;");
  delete w;
}

// Searches the whole tree, children included, for an exact text match. It returns the first hit,
// or nullptr when the text is absent.
QTreeWidgetItem* FindItem(QTreeWidget* tree, const char* text) {
  auto found = tree->findItems(QString::fromUtf8(text), Qt::MatchExactly | Qt::MatchRecursive);
  return found.isEmpty() ? nullptr : found.first();
}

// The recorder module appends one line per call to the file named by VX_FIXTURE_LOG. Each line
// reads "call|handle|connection ref|third|fourth", so the log shows which registrations ran and
// with what arguments.
TEST_F(MainWindowTest, LeavesAndListRowsLaunchTheirRegisteredModules) {
  folder.WriteUserInfo("", "admin", "管理员");
  folder.CopyModule("recorder_module.so", std::getenv("VX_FIXTURE_MODULE_DIR"));
  const std::string log = folder.file("calls.log");
  ::setenv("VX_FIXTURE_LOG", log.c_str(), 1);
  folder.Exec("insert into system_vextora ([模块名称],[模块身份证],[库文件名],[函数名称],[第三参数],"
              "[第四参数]) values ('发起事务','10000001','recorder_module.so','记录参数','三','四'),"
              "('事务','0','recorder_module.so','记录参数','',''),"
              "('月报','77','recorder_module.so','记录参数','默认','第四'),"
              "('常用','55','recorder_module.so','记录参数','甲','乙')");
  // This report row ties 月报 to module card 77. When the report row is activated, the module gets
  // the report's ID as its third argument in place of the stored '默认', and keeps '第四' as the
  // fourth.
  folder.Exec("insert into system_bb ([报表名称],[报表标题],[模块身份证]) values ('月报','月报','77')");
  // "我的模块" launches only modules that the role may see.
  folder.Exec("insert into system_soft ([模块名称],[模块身份证],[模块编号],[状态]) values "
              "('常用','55','M55','Y')");
  // The report row's ID column, read back after the insert. It must not be empty, or the expected
  // log line could not tell it apart.
  const std::string reportId =
      vx::test::Reached(vx::SelectField(folder.db(), "system_bb", "ID", "[模块身份证]='77'"));
  ASSERT_NE(reportId, "");

  vx::MainWindow* shell = vx::MainWindow::Load();
  QMainWindow* w = shell->window();
  // The shell handle in decimal, the first field after "call" in each logged line.
  const std::string handle = std::to_string(shell->handle());
  // The connection reference passed as the second field; the last check resolves it back to the
  // main database.
  const std::string ref = vx::ShellConnectionRef();
  auto* tree = vx::FindComponentAs<QTreeWidget>(w, "协作_树型框");
  emit tree->itemActivated(FindItem(tree, "事务"), 0);     // a root: nothing
  emit tree->itemActivated(FindItem(tree, "事务中心"), 0);  // not registered: nothing
  // The only registered leaf that is activated, so it gives the single tree call, logged with 三|四.
  emit tree->itemActivated(FindItem(tree, "发起事务"), 0);

  auto* modules = vx::FindComponentAs<vx::ListView>(w, "模块_超级框");
  auto* reports = vx::FindComponentAs<vx::ListView>(w, "报表_超级框");
  ASSERT_NE(modules, nullptr);
  ASSERT_NE(reports, nullptr);
  // The row data 55 is the identity card matching the 常用 registration. The current cell is set
  // before the signal, so the activated row and the current row are the same.
  modules->setRowData(modules->appendRow("常用"), 55);
  modules->setCurrentCell(0, 0);
  emit modules->cellActivated(0, 0);
  reports->setRowData(reports->appendRow("月报"), 77);
  reports->setCurrentCell(0, 0);
  // Card 77 on the report row selects the 月报 registration together with the report's own ID.
  emit reports->cellActivated(0, 0);

  // Exactly three calls, in activation order: tree leaf, module row, report row. The root and the
  // unregistered leaf added nothing to the log.
  EXPECT_EQ(vx::test::RecordedCalls(log), "call|" + handle + "|" + ref + "|三|四\n" +
                   "call|" + handle + "|" + ref + "|甲|乙\n" +
                   "call|" + handle + "|" + ref + "|" + reportId + "|第四\n");
  // The connection reference names the main window's open connection.
  EXPECT_EQ(vx::ResolveConnectionRef(ref), vx::Shell().mainDatabase);
  delete w;
}

// The stored count txs is 2. Of admin's rows, 1 is marked 'Y' and is left out; 2, 3 and 4 are
// unread, but only the first two, 乙 and 丙, are listed. The 'other' user's row for reminder 2 does
// not count. 编辑框1 shows "2", which here equals both the stored count and the number of rows shown.
TEST_F(MainWindowTest, ReminderListShowsUnreadRowsUpToTheStoredCount) {
  folder.WriteUserInfo("", "admin", "管理员");
  vx::IniWrite(folder.file("systeminfo.ini"), "erpvexto", "txs", "2");
  folder.Exec("insert into list_tx ([提醒编号],[提醒标题]) values ('1','甲'),('2','乙'),('3','丙'),('4','丁')");
  folder.Exec("insert into list_tx_js ([提醒编号],[提醒用户],[接收状态]) values "
              "('1','admin','Y'),('2','admin',''),('3','admin','N'),('4','admin',''),('2','other','')");
  QMainWindow* w = vx::MainWindow::Load()->window();
  auto* list = vx::FindComponentAs<vx::ListView>(w, "提醒_超级框");
  ASSERT_EQ(list->rowCount(), 2);
  EXPECT_EQ(list->trueValue(0, list->columnByTitle("提醒标题")), "乙");
  EXPECT_EQ(list->trueValue(1, list->columnByTitle("提醒标题")), "丙");
  EXPECT_EQ(vx::FindComponentAs<QLineEdit>(w, "编辑框1")->text().toStdString(), "2");
  delete w;
}

// A stored num_x letter picks the left panel page: A, B and C give pages 0, 1 and 2 with the
// matching button checked. Any other letter, "D" here, gives page 0 with no button checked.
TEST_F(MainWindowTest, LeftPanelPageIsRestoredAndStored) {
  folder.WriteUserInfo("", "admin", "管理员");
  const std::string ini = folder.file("systeminfo.ini");
  struct Case {
    const char* stored;
    int page;
    const char* pressed;
  } cases[] = {{"A", 0, "100"}, {"B", 1, "010"}, {"C", 2, "001"}, {"D", 0, "000"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // Written before each Load, since the window reads it while loading. This also overwrites the
    // "B" that the previous case's click stored.
    vx::IniWrite(ini, "mainosi", "num_x", c.stored);
    QMainWindow* w = vx::MainWindow::Load()->window();
    auto button = [w](const char* name) { return vx::FindComponentAs<QAbstractButton>(w, name); };
    std::string pressed;
    for (const char* name : {"业务_超级按钮", "管理_超级按钮", "协作_超级按钮"})
      pressed += button(name)->isChecked() ? "1" : "0";
    EXPECT_EQ(vx::FindComponentAs<QTabWidget>(w, "选择夹1")->currentIndex(), c.page);
    EXPECT_EQ(pressed, c.pressed);
    // Clicking a button makes it the only checked one, switches the page and stores the page
    // letter at once, so the ini can be read back straight away.
    button("管理_超级按钮")->click();
    EXPECT_EQ(vx::FindComponentAs<QTabWidget>(w, "选择夹1")->currentIndex(), 1);
    EXPECT_TRUE(button("管理_超级按钮")->isChecked());
    EXPECT_FALSE(button("业务_超级按钮")->isChecked() || button("协作_超级按钮")->isChecked());
    EXPECT_EQ(vx::ReadSetting(ini, "mainosi", "num_x"), "B");
    delete w;
  }
}

// The cooperation tree shows the leaves the registry has a module for, under
// their roots; a leaf is known by its text and its identity card together.
TEST_F(MainWindowTest, CooperationLeavesWithoutAModuleAreHidden) {
  folder.WriteUserInfo("", "admin", "管理员");
  struct Case {
    const char* rows;
    const char* shown;
  } cases[] = {
      {"", ""},
      {"('收取提醒','10000003')", "提醒:收取提醒;"},
      {"('收取提醒','10000003'),('发起提醒','10000004'),('监控中心','10000009')",
       "提醒:收取提醒,发起提醒;通讯:监控中心;"},
      // The right name with another leaf's card, and a root's own name.
      {"('事务中心','10000001'),('事务','0')", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    // Each case starts from an empty registry. A root whose leaves are all hidden is hidden
    // itself, which is why the second case shows only 提醒.
    folder.Exec("delete from system_vextora");
    // With no rows at all nothing is inserted, and every root ends up hidden.
    if (*c.rows)
      folder.Exec(std::string("insert into system_vextora ([模块名称],[模块身份证]) values ") +
                  c.rows);
    QMainWindow* w = vx::MainWindow::Load()->window();
    auto* tree = vx::FindComponentAs<QTreeWidget>(w, "协作_树型框");
    std::string shown;
    for (int r = 0; r < tree->topLevelItemCount(); ++r) {
      QTreeWidgetItem* root = tree->topLevelItem(r);
      // Hidden roots are skipped, so the string lists only roots that still have a leaf on show.
      if (root->isHidden()) continue;
      shown += root->text(0).toStdString() + ":";
      std::string leaves;
      for (int k = 0; k < root->childCount(); ++k)
        if (!root->child(k)->isHidden())
          leaves += (leaves.empty() ? "" : ",") + root->child(k)->text(0).toStdString();
      shown += leaves + ";";
    }
    EXPECT_EQ(shown, c.shown);
    delete w;
  }
}

TEST_F(MainWindowTest, LongTreeTextsScrollSidewaysInsteadOfBeingCut) {
  folder.WriteUserInfo("", "admin", "管理员");
  QMainWindow* w = vx::MainWindow::Load()->window();
  // Shown at the design size, so the trees have real widths for the checks below.
  w->resize(780, 588);
  w->show();
  const QString text = QStringLiteral("住院费用核算业务管理住院费用核算业务管理(12)");
  for (const char* name : {"业务_树型框", "管理_树型框", "协作_树型框"}) {
    SCOPED_TRACE(name);
    auto* page = vx::FindComponentAs<QTabWidget>(w, "选择夹1");
    auto* tree = vx::FindComponentAs<QTreeWidget>(w, name);
    // Brings up the 选择夹1 page that contains this tree, so its view is laid out and visible.
    for (int i = 0; i < page->count(); ++i)
      if (page->widget(i)->isAncestorOf(tree)) page->setCurrentIndex(i);
    auto* item = new QTreeWidgetItem(tree, QStringList(text));
    // Lets the new item be laid out before its rectangle and the column width are measured.
    QApplication::processEvents();
    // The whole text fits its column; the column is wider than the panel and
    // the tree scrolls to show it.
    EXPECT_GE(tree->visualItemRect(item).width(), tree->fontMetrics().horizontalAdvance(text));
    // The column is wider than the viewport, and the scroll bar has room to move, so the text is
    // reached by scrolling rather than being cut.
    EXPECT_GT(tree->header()->sectionSize(0), tree->viewport()->width());
    EXPECT_GT(tree->horizontalScrollBar()->maximum(), 0);
  }
  delete w;
}

// The demo as vxsetup makes it, signed in as the ward clerk, without the
// reminder pop-up (its keys are tested with the suite's modules).
class MainWindowKeyboard : public ::testing::Test {
 protected:
  // vxsetup is run from VX_BIN_DIR to build the demo folder, and it must exit with status 0.
  // userinfo.dat is then written with five text values: the login third, the role fourth. It is
  // encrypted with the data-file password from the security settings.
  void SetUp() override {
    demo = folder.file("demo");
    ASSERT_EQ(std::system(("'" + std::string(std::getenv("VX_BIN_DIR")) + "/vxsetup' init '" + demo +
                           "' --demo >/dev/null").c_str()),
              0);
    std::filesystem::remove(demo + "/alertpop.so");
    vx::SetProgramFolder(demo);
    vx::IniWrite(demo + "/sysset.ini", "vextoraset", "nostepwin", "Y");
    ASSERT_EQ(vx::WriteProtectedValues(demo + "/lib/userinfo.dat", vx::LoadSecuritySettings().datafilePassword,
                                       {{vx::DataValue::Text, ""}, {vx::DataValue::Text, ""},
                                        {vx::DataValue::Text, "clerk"}, {vx::DataValue::Text, "住院收费员"},
                                        {vx::DataValue::Text, ""}},
                                       false),
              vx::DataFileStatus::Ok);
    vx::InitMessageCaption();
  }

  // Tab until `name` has the focus; whether it came.
  static bool TabTo(const char* name) {
    // The focus is checked before each press, so a control that already has the focus returns true
    // without any key. After 100 presses without reaching it, it gives up and returns false.
    for (int i = 0; i < 100; ++i) {
      QWidget* focus = QApplication::focusWidget();
      if (focus && focus->objectName() == QString::fromUtf8(name)) return true;
      vx::testing::TypeIntoFocus(Qt::Key_Tab);
    }
    return false;
  }

  // Walks the window both ways from the control with the focus: Tab comes
  // back round, Shift+Tab walks the same chain backwards, and every control
  // on screen that takes the focus by Tab is on it. The forward walk's names.
  static std::string WalkRound(QWidget* window) {
    // An empty walk means Tab never returned to its start. The second, capped walk of 30 steps is
    // run only to name the controls in the failure message.
    const std::vector<QWidget*> forward = vx::testing::FocusWalk(true);
    EXPECT_FALSE(forward.empty()) << "Tab never came back round: "
                                  << vx::testing::FocusNames(vx::testing::FocusWalk(true, 30));
    std::vector<QWidget*> backward = vx::testing::FocusWalk(false);
    EXPECT_FALSE(backward.empty()) << "Shift+Tab never came back round";
    // Both walks begin at the same control, so reversing everything after the first element puts
    // the backward walk in forward order. For example, forward A B C and backward A C B becomes A
    // B C.
    if (!backward.empty()) std::reverse(backward.begin() + 1, backward.end());
    EXPECT_EQ(vx::testing::FocusNames(backward), vx::testing::FocusNames(forward));
    for (QWidget* control : window->findChildren<QWidget*>()) {
      // Controls with a focus proxy are skipped, since the focus lands on the proxy instead. So is
      // any control whose policy lacks the Tab bit.
      if (!control->isVisible() || !control->isEnabled() || control->focusProxy() ||
          (control->focusPolicy() & Qt::TabFocus) != Qt::TabFocus)
        continue;
      EXPECT_NE(std::find(forward.begin(), forward.end(), control), forward.end())
          << control->objectName().toStdString() << " (" << control->metaObject()->className()
          << ") is on screen but not reached by Tab: " << vx::testing::FocusNames(forward);
    }
    return vx::testing::FocusNames(forward);
  }

  vx::test::TestProgramFolder folder{"main_window_keys"};
  std::string demo;
  vx::ScriptedMessagePort port;
  vx::ScopedMessagePort scoped{port};
};

// From start-up a control on screen has the keyboard; Tab and Shift+Tab walk
// one chain through every control and come back, on each page of the left
// panel (its three trees, the reminder area) and on the workbench.
TEST_F(MainWindowKeyboard, TabFromStartUpReachesEveryTreeAndTheWorkbenchAndComesBack) {
  // Maximised, activated, awaited and exposed, with pending events handled before the focus is
  // read. This stands for the end of start-up.
  vx::MainWindow* shell = vx::MainWindow::Load();
  QMainWindow* w = shell->window();
  shell->ShowMaximised();
  QApplication::setActiveWindow(w);
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  // The end of the start-up: its first frame, and what that frame set off.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  QCoreApplication::processEvents();

  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr) << "nothing has the keyboard after start-up";
  EXPECT_NE(focus, w);
  EXPECT_TRUE(focus->isVisible() && w->isAncestorOf(focus));
  EXPECT_EQ(focus->objectName().toStdString(), "业务_树型框");

  // Matching the name with a trailing blank stops it from matching a longer name that begins with
  // it.
  const auto has = [](const std::string& walk, const char* name) {
    return walk.find(std::string(name) + " ") != std::string::npos;
  };
  std::string walk = WalkRound(w);
  for (const char* name : {"业务_超级按钮", "管理_超级按钮", "协作_超级按钮", "业务_树型框", "工作台_超级按钮",
                           "模块设置_超级按钮", "报表刷新_超级按钮", "模块_超级框", "报表_超级框"})
    EXPECT_TRUE(has(walk, name)) << name << " is not on the walk: " << walk;

  // Each button of the left panel, pressed by keyboard, shows its page,
  // whose tree (and reminder area) Tab then reaches.
  struct Page {
    const char* button;
    std::vector<const char*> reached;
  } pages[] = {{"管理_超级按钮", {"管理_树型框"}},
               {"协作_超级按钮", {"协作_树型框", "编辑框1", "选择框1", "提醒_超级框"}},
               {"业务_超级按钮", {"业务_树型框"}}};
  // The buttons are taken in the order 管理, 协作, 业务. Each is reached by Tab and pressed with Space,
  // and the walk is checked again on the page it shows.
  for (const Page& page : pages) {
    SCOPED_TRACE(page.button);
    ASSERT_TRUE(TabTo(page.button));
    vx::testing::TypeIntoFocus(Qt::Key_Space);
    walk = WalkRound(w);
    for (const char* name : page.reached) EXPECT_TRUE(has(walk, name)) << name << ": " << walk;
  }

  // The workbench: its buttons and the way back are on the walk.
  ASSERT_TRUE(TabTo("工作台_超级按钮"));
  vx::testing::TypeIntoFocus(Qt::Key_Space);
  // Pressing the workbench button with Space turns 选择夹2 to page 1.
  EXPECT_EQ(vx::FindComponentAs<QTabWidget>(w, "选择夹2")->currentIndex(), 1);
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  walk = WalkRound(w);
  for (const char* name : {"真_工作台", "主_返回_超级按钮", "业务_树型框"})
    EXPECT_TRUE(has(walk, name)) << name << ": " << walk;
  delete w;
}

// Checks the progress bar's style sheet for its background and chunk colours, and the splash size
// of 419 x 110 with the given parent. After closing, both the open flag and the progress bar
// pointer are cleared.
TEST(SplashWindow, ColouredBarOverTheMainWindowUntilClosed) {
  QWidget parent;
  vx::OpenSplashWindow(&parent);
  ASSERT_TRUE(vx::IsSplashWindowOpen());
  QProgressBar* bar = vx::SplashProgressBar();
  ASSERT_NE(bar, nullptr);
  const std::string sheet = bar->styleSheet().toStdString();
  EXPECT_NE(sheet.find("QProgressBar { background-color: #ffffff"), std::string::npos) << sheet;
  EXPECT_NE(sheet.find("::chunk { background-color: #008000"), std::string::npos) << sheet;
  EXPECT_EQ(bar->window()->size(), QSize(419, 110));
  EXPECT_EQ(bar->window()->parentWidget(), &parent);
  vx::CloseSplashWindow();
  EXPECT_FALSE(vx::IsSplashWindowOpen());
  EXPECT_EQ(vx::SplashProgressBar(), nullptr);
}

// Boxes to standard error, each with whether the splash window was open.
class StderrPort : public vx::MessagePort {
 public:
  // The death test matches what this writes to standard error. The splash flag records whether the
  // box came while the splash window was open.
  void messageBox(const std::string&, const std::string& text, vx::MessageIcon) override {
    std::fprintf(stderr, "box:%s splash:%d\n", text.c_str(), vx::IsSplashWindowOpen() ? 1 : 0);
  }
  bool confirmBox(const std::string&, const std::string&) override { return false; }
  void errorDialog(const std::string&, const std::string&) override {}
};

// Load itself must end the process with code 1. std::exit(5) is reached only if Load returns, and
// that code fails the check. The expected line's "splash:0" shows the connection box came before
// any splash window opened.
TEST_F(MainWindowTest, FailedConnectionEndsBeforeTheSplashWindow) {
  folder.WriteUserInfo("", "admin", "管理员");
  folder.WriteBrokenConnection();
  EXPECT_EXIT(
      {
        StderrPort stderrPort;
        vx::SetMessagePort(&stderrPort);
        vx::MainWindow::Load();
        std::exit(5);
      },
      ::testing::ExitedWithCode(1), "box:连接数据库服务器失败，请与管理员联系！main splash:0");
}

// Boxes to standard error, each with whether a main window was on screen
// (shown) when it came and the outside modules called by then.
class ShownStderrPort : public vx::MessagePort {
 public:
  explicit ShownStderrPort(std::string callLog) : callLog_(std::move(callLog)) {}
  void messageBox(const std::string&, const std::string& text, vx::MessageIcon) override {
    bool shown = false;
    // True when any top-level QMainWindow is visible at the moment the box comes.
    for (QWidget* w : QApplication::topLevelWidgets()) shown = shown || (qobject_cast<QMainWindow*>(w) && w->isVisible());
    // Reads the whole call log. A missing file reads as empty, so "calls:[]" means no fixture
    // module was called. Newlines become ';' to keep the record on one line.
    std::ifstream in(callLog_);
    std::string calls((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::replace(calls.begin(), calls.end(), '\n', ';');
    std::fprintf(stderr, "box:%s shown:%d calls:[%s]\n", text.c_str(), shown ? 1 : 0, calls.c_str());
  }
  bool confirmBox(const std::string&, const std::string&) override { return false; }
  void errorDialog(const std::string&, const std::string&) override {}

 private:
  std::string callLog_;
};

// The program's own start-up step loads the main window; an account that is
// locked, or online on a live workstation elsewhere, is refused before any of
// it is shown, and neither the reminder pop-up nor the wizard opens for it.
TEST_F(MainWindowTest, AnAccountTheCheckRefusesNeverSeesTheMainWindow) {
  // The threadsafe style runs each death statement in a freshly executed copy of the test binary
  // instead of a fork of this process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  folder.WriteUserInfo("", "admin", "管理员");
  folder.CopyModule("alertpop.so", std::getenv("VX_FIXTURE_MODULE_DIR"));
  folder.CopyModule("guidewiz.so", std::getenv("VX_FIXTURE_MODULE_DIR"));
  // Set to "N" here, unlike the fixture's "Y", with both the pop-up and the wizard modules present
  // in the folder.
  vx::IniWrite(folder.file("sysset.ini"), "vextoraset", "nostepwin", "N");
  // The encrypted workstation text placed in the online record. If encryption fails it is empty.
  const std::string elsewhere =
      vx::EncryptText("10.1.1.9", vx::LoadSecuritySettings().cipherKey).value_or("");
  struct Case {
    const char* what;
    bool reminders;
    bool locked;
  } cases[] = {{"locked", false, true},
               {"locked, with unread reminders", true, true},
               {"online elsewhere", false, false},
               {"online elsewhere, with unread reminders", true, false}};
  // Each case clears reminders, receipts and online records, then sets admin's account state to
  // locked or normal.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    folder.Exec("delete from list_tx");
    folder.Exec("delete from list_tx_js");
    folder.Exec("delete from system_user_zt");
    folder.Exec(std::string("update system_password set [帐号状态]='") + (c.locked ? "锁定" : "正常") +
                "' where [登陆名]='admin'");
    if (c.reminders) {
      folder.Exec("insert into list_tx ([提醒编号],[提醒标题],[提醒日期]) values ('1','甲','2000-1-1')");
      folder.Exec("insert into list_tx_js ([提醒编号],[提醒用户],[接收状态]) values ('1','admin','')");
    }
    // An online record naming another workstation, plus a fresh heartbeat, makes admin count as
    // online elsewhere.
    if (!c.locked) {
      folder.Exec("insert into system_user_zt ([帐号],[是否在线],[备注]) values ('admin','Y'," +
                  vx::Quote(elsewhere) + ")");
      vx::WriteHeartbeat(folder.db(), "admin");
    }
    const std::string message =
        c.locked ? "对不起，您的帐号已被锁定，谢谢！" : "对不起，您的帐号[admin]已在线，不能重复登录，谢谢！";
    // The child installs the stderr port and runs the program's own main-window step. Exit code 2
    // means the account got through; the check's refusal must end with code 1. The output must
    // show the expected box with no main window on screen and an empty call log.
    EXPECT_EXIT(
        {
          // The pop-up and the wizard write to the log when called.
          ::setenv("VX_FIXTURE_LOG", folder.file("calls.log").c_str(), 1);
          ShownStderrPort stderrPort(folder.file("calls.log"));
          vx::SetMessagePort(&stderrPort);
          vx::ProgramStartupSteps().loadMainWindow();
          std::exit(2);  // the check let the account in
        },
        ::testing::ExitedWithCode(1), ::testing::HasSubstr("box:" + message + " shown:0 calls:[]"));
  }
}

}  // namespace
