// The business and management trees built from the registries, for the
// administrator and for a role; the console pages chosen by selecting items;
// the lazy report lists; what leaves launch; per-day document counts; names
// from configuration rows that are refused. Runs on the engine chosen by
// VX_TEST_ENGINE.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QProgressBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "desktop/form_components.h"
#include "desktop/navigation_tree_handlers.h"
#include "desktop/navigation_trees.h"
#include "desktop/shell_globals.h"
#include "desktop/splash_window.h"
#include "platform/odbc/odbc_connection.h"
#include "platform/odbc/odbc_result.h"
#include "platform/ui/form_loader.h"
#include "platform/ui/message_port.h"
#include "shared/database_connection.h"
#include "shared/sql_operations.h"
#include "tests/desktop/test_program_folder.h"
#include "tests/support/answer_matchers.h"
#include "tests/support/gui_test_app.h"
#include "tests/support/test_engine.h"

namespace {

// The role that the setup grants modules, an object and reports to; the login "clerk" carries it.
const char* const kRole = "收费员";

// "text/picture:data{children}", children separated by blanks. The report
// types come from "select distinct", which has no order: they are sorted.
std::string Render(const QTreeWidgetItem* item) {
  // Each item is rendered as text, "/", and the picture role read as an int. The item data follows
  // after ":" only when the item has some, so group items without data show none.
  std::string out = item->text(0).toStdString() + "/" +
                    std::to_string(item->data(0, vx::kTreePictureRole).toInt());
  if (item->data(0, Qt::UserRole).isValid())
    out += ":" + std::to_string(item->data(0, Qt::UserRole).toLongLong());
  std::vector<std::string> children;
  for (int i = 0; i < item->childCount(); ++i) children.push_back(Render(item->child(i)));
  // Only the children directly below "报表管理" are sorted. Every other level keeps the order the
  // builder produced.
  if (item->text(0) == "报表管理") std::sort(children.begin(), children.end());
  if (children.empty()) return out;
  out += "{";
  for (size_t i = 0; i < children.size(); ++i) out += (i ? " " : "") + children[i];
  return out + "}";
}

std::string Render(const QTreeWidget* tree) {
  std::string out;
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    out += (i ? " " : "") + Render(tree->topLevelItem(i));
  return out;
}

// Finds the first exact match anywhere in the tree, including nested items. It returns null when
// nothing matches, and several callers dereference the result directly.
QTreeWidgetItem* Find(QTreeWidget* tree, const char* text) {
  auto found = tree->findItems(QString::fromUtf8(text), Qt::MatchExactly | Qt::MatchRecursive);
  return found.isEmpty() ? nullptr : found.first();
}

class NavigationTrees : public ::testing::Test {
 protected:
  void SetUp() override {
    VX_REQUIRE_ENGINE(folder_);
    ASSERT_EQ(vx::ConnectDatabase(db_), 1) << vx::LastDatabaseMessage(db_);
    // "tester" has the role 管理员 and is treated as the administrator in the expected trees. "clerk"
    // has kRole.
    Exec("insert into system_password ([登陆名],[角色策略]) values ('tester','管理员'),('clerk'," +
         std::string("'") + kRole + "')");
    // Main modules in order 住院管理 (k 1), 分析管理 (2), 门诊管理 (3), 数据管理 (4).
    Exec("insert into system_soft ([模块名称],[模块身份证],[模块编号],[状态],[主模块名称],"
         "[主模块编号],[顺序],[标]) values "
         "('登记','11','A1','Y','住院管理','1','1','2'),"
         "('调床','12','A2','Y','住院管理','1','2','3'),"
         "('报表','13','A3','Y','住院管理','1','3','4'),"
         "('停用','14','A4','N','住院管理','1','4','2'),"
         "('旧的','15','A5','Y','住院管理','1','5','1'),"
         "('截断','17.8','A7','Y','住院管理','1','7','2.9'),"
         "('分析','21','B1','Y','分析管理','2','1','2'),"
         "('挂号','31','C1','Y','门诊管理','3','1','5'),"
         "('数据','41','D1','Y','数据管理','4','1','2')");
    // The role's grants include A4, which is switched off, and A1 is also granted to an unrelated
    // role. So the clerk's business tree shows only 登记 and 报表.
    Exec("insert into system_soft_limit ([模块编号],[角色策略]) values ('A1','收费员'),"
         "('A3','收费员'),('A4','收费员'),('B1','收费员'),('C1','收费员'),('A1','别人')");
    // The disabled object is left out. The table name with a statement appended shows an empty
    // count, and dx_yg must survive it.
    Exec("insert into system_dx ([对象名称],[数据表],[模块身份证],[状态],[序号]) values "
         "('病床','dx_bc','501','Y','1'),('员工','dx_yg','502','Y','2'),"
         "('停用','dx_jt','503','N','3'),('坏表','dx_bc;drop table dx_yg','504','Y','4')");
    Exec("insert into dx_bc ([病床编号]) values ('1'),('2'),('3')");
    Exec("insert into guize_cl ([权限策略],[对象类型]) values ('收费员','病床')");
    // The hidden form is left out. The date column with a bracket trick shows an empty count.
    Exec("insert into setup_biaodan ([表单名称],[库],[日期字段],[模块身份证],[显示状态],[序号]) "
         "values ('1住院通知','list_zytz','通知日期','601','Y','1'),"
         "('2出院通知单','list_cytz','通知日期','602','Y','2'),"
         "('隐藏','list_zydj','入院日期','603','N','3'),"
         "('3坏列','list_zydj','入院日期]=[入院日期','604','Y','4')");
    // Today is taken from the server so the inserted dates match what the count query calls today.
    // A failed read falls back to a default DateTime.
    today_ = vx::test::Reached(vx::ServerDateTime(db_)).value_or(vx::DateTime{});
    // A date, a date with time and yesterday's date are inserted, so "1住院通知" counts 2.
    Exec("insert into list_zytz ([通知日期]) values ('" + vx::DateText(today_) + "'),('" +
         vx::DateTimeText(today_) + "'),('" + vx::DateText(today_, -1) + "')");
    // The report types come out the same for both logins, while the reports listed under a type
    // follow the grants for a role.
    Exec("insert into system_bb ([模块身份证],[报表标题],[报表编号],[报表类型]) values "
         "('701','R1日报','BB1','住院'),('702','R2月报','BB2','住院'),"
         "('703','R3总表','BB3','全部'),('704','R4财务','BB4','财务')");
    Exec("insert into system_limit_bb ([报表编号],[角色策略]) values ('BB2','收费员'),('BB3','收费员')");
    Exec("insert into system_jcbb ([模块身份证],[报表标题],[顺序]) values ('801','结存一','1')");
    // These workbench rows are what send 住院管理 to page 2 and the data module 数据 to page 3.
    Exec("insert into system_button_work ([工作台标题],[流程子夹]) values ('住院管理','2'),('数据','3')");
  }
  // LoadWindow points the shell globals at this fixture's db_, so they are reset before db_ is
  // destroyed.
  void TearDown() override { vx::Shell() = vx::ShellGlobals{}; }

  void Exec(const std::string& sql) {
    vx::ExecResult r = vx::RunStatement(db_, sql);
    ASSERT_TRUE(r.ok) << sql << ": " << r.message;
  }
  void SignIn(const char* login) { folder_.WriteUserInfo(login); }

  // The stored main window with the trees bound to the test connection.
  QWidget* LoadWindow() {
    vx::RegisterShellFormComponents();
    QWidget* w = vx::LoadForm("MainWindow");
    EXPECT_NE(w, nullptr);
    vx::Shell().mainDatabase = &db_;
    vx::Shell().databaseRefAddress = reinterpret_cast<intptr_t>(&db_);
    vx::BindNavigationTrees(w, [] { return intptr_t{77}; });
    return w;
  }

  vx::test::EngineFolder folder_;
  vx::DatabaseRef db_;
  vx::DateTime today_;
  vx::ScriptedMessagePort port_;
  vx::ScopedMessagePort scope_{port_};
};

// Marks 2, 3 and 4 become the groups 业务操作, 业务辅助 and 增值扩展, numbered 100000001 to 100000003 and
// drawn with pictures 2 to 4. A root gets 1000000000 plus its main module number. "17.8" and "2.9"
// are truncated to 17 and 2. Marks 1 and 5 and the main modules 2 and 4 never appear in this tree.
TEST_F(NavigationTrees, BusinessTreeForTheAdministratorAndForARole) {
  struct Case {
    const char* login;
    const char* tree;
  } cases[] = {
      {"tester",
       "住院管理/6:1000000001{业务操作/2:100000001{登记/5:11 截断/5:17} "
       "业务辅助/3:100000002{调床/5:12} 增值扩展/4:100000003{报表/5:13}} 门诊管理/6:1000000003"},
      // Only granted modules that are on; the management groups keep their
      // place in the numbering of the roots.
      {"clerk",
       "住院管理/6:1000000001{业务操作/2:100000001{登记/5:11} 增值扩展/4:100000003{报表/5:13}} "
       "门诊管理/6:1000000003"},
      {"nobody", ""},
  };
  QTreeWidget tree;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.login);
    SignIn(c.login);
    vx::BuildBusinessTree(db_, &tree);
    EXPECT_EQ(Render(&tree), c.tree);
    // The first root is shown expanded and its groups collapsed.
    if (tree.topLevelItemCount() > 0) {
      EXPECT_TRUE(tree.topLevelItem(0)->isExpanded());
      EXPECT_FALSE(tree.topLevelItem(0)->child(0)->isExpanded());
    }
  }
}

TEST_F(NavigationTrees, BusinessTreeMovesTheStartUpProgressBarPerMainModule) {
  SignIn("tester");
  QWidget parent;
  vx::OpenSplashWindow(&parent);
  ASSERT_NE(vx::SplashProgressBar(), nullptr);
  vx::SplashProgressBar()->setValue(10);
  QTreeWidget tree;
  vx::BuildBusinessTree(db_, &tree);
  // The bar advances 6 for each of the two roots in the tree, from 10 to 22.
  EXPECT_EQ(vx::SplashProgressBar()->value(), 10 + 2 * 6);  // 住院管理 and 门诊管理
  vx::CloseSplashWindow();
}

// The management tree uses picture 2 for objects, 3 for forms, 1 for report types, 4 for base
// reports, 5 for analysis and 6 for data modules. Form names become "…业务管理" with their day's count
// in brackets.
TEST_F(NavigationTrees, ManagementTreeForTheAdministratorAndForARole) {
  struct Case {
    const char* login;
    const char* tree;
  } cases[] = {
      {"tester",
       // A refused table or date column counts nothing: "()".
       "对象管理/0{病床(3)/2:501 员工(0)/2:502 坏表()/2:504} "
       "单据管理/0{1住院通知业务管理(2)/3:601 2出院通知业务管理(0)/3:602 3坏列业务管理()/3:604} "
       "报表管理/0{住院/1 全部/1 财务/1} 结存管理/0{结存一/4:801} 分析管理/0{分析/5:21} "
       "数据管理/0{数据/6:41}"},
      // No forms and no data modules granted: those groups go; base reports
      // are the administrator's only.
      {"clerk", "对象管理/0{病床(3)/2:501} 报表管理/0{住院/1 全部/1 财务/1} 分析管理/0{分析/5:21}"},
  };
  QTreeWidget tree;
  QLabel busy;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.login);
    SignIn(c.login);
    busy.show();
    vx::BuildManagementTree(db_, &tree, &busy);
    EXPECT_EQ(Render(&tree), c.tree);
    EXPECT_TRUE(tree.topLevelItem(0)->isExpanded());
    // The busy label is shown before each build and must be hidden once the build ends.
    EXPECT_FALSE(busy.isVisible());
  }
  // The hostile table name never reached the server.
  EXPECT_EQ(vx::CountRecords(db_, "dx_yg"), "0");
  EXPECT_TRUE(port_.entries.empty());
}

// Only real dates of 2024-03-05 are counted, with or without a leading zero and with a time.
// "2024-3-15", "2024-3-4", "2024-3-5x" and "" are not, which gives 3.
TEST_F(NavigationTrees, DocumentsOfADayAreCountedAsDates) {
  Exec("insert into list_zydj ([入院日期]) values ('2024-3-5'),('2024-03-05 10:00:00'),"
       "('2024-3-05'),('2024-3-15'),('2024-3-4'),('2024-3-5x'),('')");
  const vx::DateTime day{2024, 3, 5};
  EXPECT_EQ(vx::CountDocumentsOfDay(db_, "list_zydj", "入院日期", day), "3");
  EXPECT_EQ(vx::CountDocumentsOfDay(db_, "list_zydj", "入院日期", vx::DateTime{2024, 3, 6}), "0");
  // Names from configuration rows pass the identifier check or nothing runs.
  EXPECT_EQ(vx::CountDocumentsOfDay(db_, "list_zydj where 1=1 --", "入院日期", day), "");
  EXPECT_EQ(vx::CountDocumentsOfDay(db_, "list_zydj", "入院日期] or [ID", day), "");
  // A refused name and an absent table both give an empty string, which the tree shows as "()".
  EXPECT_EQ(vx::CountDocumentsOfDay(db_, "no_such_table", "入院日期", day), "");
  // A trailing "单" is dropped before "业务管理" is added, so "单" alone becomes just "业务管理".
  EXPECT_EQ(vx::FormDisplayName("出院通知单"), "出院通知业务管理");
  EXPECT_EQ(vx::FormDisplayName("住院登记"), "住院登记业务管理");
  EXPECT_EQ(vx::FormDisplayName("单"), "业务管理");
}

TEST_F(NavigationTrees, SelectingItemsChoosesTheConsolePageAndFillsReportTypes) {
  SignIn("clerk");
  QWidget* w = LoadWindow();
  auto* business = vx::FindComponentAs<QTreeWidget>(w, "业务_树型框");
  auto* management = vx::FindComponentAs<QTreeWidget>(w, "管理_树型框");
  auto* console = vx::FindComponentAs<QTabWidget>(w, "选择夹2");
  QWidget* back = vx::FindComponent(w, "主_返回_超级按钮");
  vx::BuildBusinessTree(db_, business);
  vx::BuildManagementTree(db_, management);

  // Becoming current without being selected (a tree taking the focus) keeps
  // the page.
  business->setCurrentItem(Find(business, "住院管理"), 0, QItemSelectionModel::NoUpdate);
  EXPECT_EQ(console->currentIndex(), 0);
  // A business root leads to the workbench page of its title; sub-groups and
  // modules change nothing; a root without a page leads home.
  business->clearSelection();
  business->setCurrentItem(Find(business, "住院管理"));
  EXPECT_EQ(console->currentIndex(), 2);
  EXPECT_TRUE(back->isVisibleTo(w));
  business->setCurrentItem(Find(business, "登记"));
  EXPECT_EQ(console->currentIndex(), 2);
  business->setCurrentItem(Find(business, "门诊管理"));
  EXPECT_EQ(console->currentIndex(), 0);
  EXPECT_FALSE(back->isVisibleTo(w));

  // Report types get the role's reports once; "全部" lists all of them.
  QTreeWidgetItem* all = Find(management, "全部");
  management->setCurrentItem(all);
  management->setCurrentItem(Find(management, "住院"));
  management->setCurrentItem(all);
  EXPECT_EQ(Render(all), "全部/1{R2月报/4:702 R3总表/4:703}");
  EXPECT_EQ(Render(Find(management, "住院")), "住院/1{R2月报/4:702}");
  EXPECT_TRUE(all->isExpanded());
  delete w;

  // The administrator's data module leads to its page; any other item home.
  SignIn("tester");
  w = LoadWindow();
  management = vx::FindComponentAs<QTreeWidget>(w, "管理_树型框");
  console = vx::FindComponentAs<QTabWidget>(w, "选择夹2");
  back = vx::FindComponent(w, "主_返回_超级按钮");
  vx::BuildManagementTree(db_, management);
  management->setCurrentItem(Find(management, "数据"));
  // A data module with a workbench page shows that page and the back button. Any other management
  // item returns to page 0 and hides the button.
  EXPECT_EQ(console->currentIndex(), 3);
  EXPECT_TRUE(back->isVisibleTo(w));
  management->setCurrentItem(Find(management, "对象管理"));
  EXPECT_EQ(console->currentIndex(), 0);
  EXPECT_FALSE(back->isVisibleTo(w));
  management->setCurrentItem(Find(management, "住院"));
  // The administrator gets every report of the type, granted or not.
  EXPECT_EQ(Render(Find(management, "住院")), "住院/1{R1日报/4:701 R2月报/4:702}");
  delete w;
}

// The menu acts on the tree of the current left page: page 1 is management, page 0 is business,
// and page 2 leaves both unchanged.
TEST_F(NavigationTrees, ContextMenuActsOnTheShownTreeOnly) {
  SignIn("tester");
  QWidget* w = LoadWindow();
  auto* left = vx::FindComponentAs<QTabWidget>(w, "选择夹1");
  auto* business = vx::FindComponentAs<QTreeWidget>(w, "业务_树型框");
  auto* management = vx::FindComponentAs<QTreeWidget>(w, "管理_树型框");
  auto action = [w](const char* name) { return w->findChild<QAction*>(name); };

  left->setCurrentIndex(1);
  action("刷新")->trigger();
  EXPECT_EQ(business->topLevelItemCount(), 0);
  ASSERT_EQ(management->topLevelItemCount(), 6);
  action("全部展开")->trigger();
  EXPECT_TRUE(Find(management, "数据管理")->isExpanded());

  left->setCurrentIndex(2);  // the collaboration page: nothing happens
  action("全部收缩")->trigger();
  action("刷新")->trigger();
  EXPECT_TRUE(Find(management, "数据管理")->isExpanded());
  EXPECT_EQ(business->topLevelItemCount(), 0);

  left->setCurrentIndex(0);
  action("刷新")->trigger();
  EXPECT_EQ(business->topLevelItemCount(), 2);
  action("全部收缩")->trigger();
  EXPECT_FALSE(Find(business, "住院管理")->isExpanded());
  EXPECT_TRUE(Find(management, "数据管理")->isExpanded());
  delete w;
}

TEST_F(NavigationTrees, ManagementLeavesLaunchTheirModules) {
  const std::string log = folder_.file("calls.log");
  ::setenv("VX_FIXTURE_LOG", log.c_str(), 1);
  // The fixture modules lie beside the program folder of the build.
  const char* fixtures = std::getenv("VX_FIXTURE_MODULE_DIR");
  // Without VX_FIXTURE_MODULE_DIR the path is built from VX_BIN_DIR, which must then be set.
  const std::string from = fixtures ? std::string(fixtures)
                                    : std::string(std::getenv("VX_BIN_DIR")) + "/../tests/fixtures";
  std::filesystem::copy_file(from + "/recorder_module.so", folder_.file("recorder_module.so"));
  // The row for "对象管理" uses identity 0. The group item carries no data, so activating it launches
  // nothing and the log starts with 病床.
  Exec("insert into system_vextora ([模块名称],[模块身份证],[库文件名],[函数名称],[第三参数],"
       "[第四参数]) values ('病床','501','recorder_module.so','记录参数','三','四'),"
       "('1住院通知','601','recorder_module.so','记录参数','三','四'),"
       "('R1日报','701','recorder_module.so','记录参数','三','四'),"
       "('结存一','801','recorder_module.so','记录参数','三','四'),"
       "('对象管理','0','recorder_module.so','记录参数','三','四')");
  const std::string reportId = vx::test::Reached(vx::SelectField(db_, "system_bb", "ID", "[模块身份证]='701'"));
  SignIn("tester");
  QWidget* w = LoadWindow();
  auto* management = vx::FindComponentAs<QTreeWidget>(w, "管理_树型框");
  vx::BuildManagementTree(db_, management);
  // Report leaves exist only after their type has been selected, so this makes "R1日报" findable.
  management->setCurrentItem(Find(management, "住院"));  // fills its reports

  for (const char* text : {"对象管理", "病床(3)", "1住院通知业务管理(2)", "R1日报", "结存一"})
    emit management->itemActivated(Find(management, text), 0);

  // An object and a base report pass the registry's third argument. A form passes its form name,
  // and a report passes its own ID from system_bb.
  const std::string prefix = "call|77|" + vx::ShellConnectionRef() + "|";
  EXPECT_EQ(vx::test::RecordedCalls(log),
            prefix + "三|四\n" +           // object: the registry's argument 3
                prefix + "1住院通知|四\n" +  // form: its form name
                prefix + reportId + "|四\n" +  // report: its ID
                prefix + "三|四\n");         // base report
  delete w;
  ::unsetenv("VX_FIXTURE_LOG");
}

}  // namespace
