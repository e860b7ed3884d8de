// "我的模块": the per-login recent-modules file, the module chooser and the
// main window's lists (what a row may launch, what start-up shows).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <filesystem>

#include "desktop/main_window.h"
#include "desktop/module_chooser_window.h"
#include "desktop/my_modules.h"
#include "desktop/shell_globals.h"
#include "platform/os/ini_file.h"
#include "platform/ui/form_loader.h"
#include "platform/ui/list_view.h"
#include "platform/ui/message_port.h"
#include "platform/ui/window_frame.h"
#include "shared/local_files.h"
#include "tests/desktop/test_program_folder.h"
#include "tests/support/gui_test_app.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using vx::RecentModuleRecord;

// Each test signs in "admin" in a program folder with a "Recent" folder and a scripted message
// port, so any message box text lands in port.entries instead of a window.
class MyModules : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.WriteSystemInfo("显示名", "副标题");
    folder.WriteImages();
    folder.WriteConnection();
    folder.WriteUserInfo("", "admin", "管理员");
    vx::test::AddAccount(folder, "admin", "pw", "管理员");
    fs::create_directories(folder.file("Recent"));
    vx::IniWrite(folder.file("sysset.ini"), "vextoraset", "nostepwin", "Y");
    vx::InitMessageCaption();
  }
  // Lists one login's saved records as "name=identity;". A missing or unreadable file gives "".
  // The login must be one RecentModulesPath accepts, since its result is dereferenced.
  std::string Saved(const std::string& login) {
    std::string out;
    for (const RecentModuleRecord& r :
         vx::ReadRecentModules(*vx::RecentModulesPath(login)).value_or(
             std::vector<RecentModuleRecord>{}))
      out += r.moduleName + "=" + r.identityCard + ";";
    return out;
  }
  // The row data is shown as a number, so the identity conversion done by LoadMyModules can be
  // checked.
  static std::string Rows(const vx::ListView& list) {
    std::string out;
    for (int r = 0; r < list.rowCount(); ++r)
      out += list.cellText(r, 0) + "=" + std::to_string(list.rowData(r)) + ";";
    return out;
  }

  vx::test::TestProgramFolder folder{"my_modules"};
  // port is declared before scoped, so scoped is destroyed first and never refers to a port that
  // is already gone.
  vx::ScriptedMessagePort port;
  vx::ScopedMessagePort scoped{port};
};

// The refused logins are empty, dot names, names with either separator or a newline, and any
// parent part. "a..b" is accepted because it contains no path part of its own.
TEST_F(MyModules, FileNameRefusesLoginsAPathCouldMisread) {
  for (const char* login : {"", ".", "..", "a/b", "a\\b", "a\nb", "../admin"})
    EXPECT_FALSE(vx::RecentModulesPath(login)) << login;
  EXPECT_EQ(vx::RecentModulesPath("张三").value_or(""),
            folder.file("Recent/my_soft_张三.dat"));
  EXPECT_EQ(vx::RecentModulesPath("a..b").value_or(""), folder.file("Recent/my_soft_a..b.dat"));
}

// Records keep their order and duplicates. Each login has its own file. Saving an empty list still
// leaves a file that reads as empty. A file with other content fails to read, yet saving over it
// works and shows no message.
TEST_F(MyModules, RecordsRoundTripPerLoginAndReplaceAnUnreadableFile) {
  const std::string path = *vx::RecentModulesPath("admin");
  EXPECT_FALSE(vx::ReadRecentModules(path));
  ASSERT_TRUE(vx::SaveRecentModules(path, {{"乙'模块", "12"}, {"甲", "7"}, {"乙'模块", "3"}}));
  EXPECT_EQ(Saved("admin"), "乙'模块=12;甲=7;乙'模块=3;");
  ASSERT_TRUE(vx::SaveRecentModules(*vx::RecentModulesPath("clerk"), {{"丙", "5"}}));
  ASSERT_TRUE(vx::SaveRecentModules(path, {}));
  EXPECT_EQ(Saved("admin"), "");
  EXPECT_TRUE(vx::ReadRecentModules(path));  // empty, not missing
  EXPECT_EQ(Saved("clerk"), "丙=5;");

  vx::testing::WriteFile(path, "not a record table");
  EXPECT_FALSE(vx::ReadRecentModules(path));
  ASSERT_TRUE(vx::SaveRecentModules(path, {{"甲", "7"}}));
  EXPECT_EQ(Saved("admin"), "甲=7;");
  EXPECT_TRUE(port.entries.empty());

  // No folder to create the file in: the message, nothing saved.
  fs::remove_all(folder.file("Recent"));
  EXPECT_FALSE(vx::SaveRecentModules(path, {{"甲", "7"}}));
  ASSERT_EQ(port.entries.size(), 1u);
  EXPECT_EQ(port.entries[0].text, "创建模块列表出错！");
}

// LoadMyModules leaves the list as it was when no file can be read. Once a file is read, its
// records replace the rows. An identity of "12.9" becomes 12 and "abc" becomes 0.
TEST_F(MyModules, ListKeepsItsRowsWithoutAFileAndReadsIdentityNumbers) {
  vx::ListView list;
  list.setRowData(list.appendRow("旧"), 9);
  vx::LoadMyModules(folder.db(), list);
  EXPECT_EQ(Rows(list), "旧=9;");
  vx::SaveRecentModules(*vx::RecentModulesPath("admin"), {{"甲", "12.9"}, {"乙", "abc"}});
  vx::LoadMyModules(folder.db(), list);
  EXPECT_EQ(Rows(list), "甲=12;乙=0;");
  // A login that cannot name a file reads nothing.
  folder.WriteUserInfo("", "../admin", "管理员");
  vx::LoadMyModules(folder.db(), list);
  EXPECT_EQ(Rows(list), "甲=12;乙=0;");
}

// Only rows whose state is 'Y' are offered, so gamma is absent. The saved "gone" has no row and is
// simply not shown.
TEST_F(MyModules, ChooserTicksSavedNamesTogglesAndSavesTheTicked) {
  folder.Exec("insert into system_soft ([模块名称],[模块身份证],[模块编号],[状态]) values "
              "('alpha','1','M1','Y'),('beta','2','M2','Y'),('beta','3','M3','Y'),"
              "('gamma','4','M4','N')");
  const std::string path = *vx::RecentModulesPath("admin");
  vx::SaveRecentModules(path, {{"beta", "3"}, {"gone", "9"}});

  vx::ModuleChooserWindow chooser;
  QDialog* w = chooser.window();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->size(), QSize(352, 416));
  auto* list = vx::FindComponentAs<QListWidget>(w, "选择列表框1");
  auto ticks = [list] {
    std::string out;
    for (int i = 0; i < list->count(); ++i)
      out += list->item(i)->text().toStdString() + (list->item(i)->checkState() ? "+" : "-");
    return out;
  };
  // Matched by name: the first "beta" is ticked, whichever was saved.
  ASSERT_EQ(ticks(), "alpha-beta+beta-");
  // The second "beta" keeps its own identity 3 as item data, even though its tick went to the
  // first "beta".
  EXPECT_EQ(list->item(2)->data(Qt::UserRole).toLongLong(), 3);
  // The list fills the background with its own left margin right and below.
  QWidget* background = vx::FindComponent(w, vx::kFrameBackgroundName);
  // The list sits at its left margin x and leaves the same margin on the right and at the bottom.
  // With x = 8, it is 16 narrower than the background and y + 8 shorter.
  EXPECT_EQ(list->width(), background->width() - 2 * list->x());
  EXPECT_EQ(list->height(), background->height() - list->y() - list->x());

  auto* all = vx::FindComponentAs<QCheckBox>(w, "模块选择_选择框");
  all->click();  // checked: ticks all
  EXPECT_EQ(ticks(), "alpha+beta+beta+");
  list->item(0)->setCheckState(Qt::Unchecked);
  // After alpha is unticked, the cleared box flips each item: alpha- becomes +, and both beta+
  // become -.
  all->click();  // cleared: inverts each tick
  EXPECT_EQ(ticks(), "alpha+beta-beta-");

  // The close button keeps the file.
  vx::FindComponentAs<QAbstractButton>(w, vx::kFrameCloseName)->click();
  EXPECT_EQ(Saved("admin"), "beta=3;gone=9;");
  // Confirming saves only the ticked items with their identities. After the inversion above, that
  // is alpha alone.
  vx::FindComponentAs<QPushButton>(w, "模块选择_确定_按钮")->click();
  EXPECT_EQ(Saved("admin"), "alpha=1;");
  EXPECT_TRUE(port.entries.empty());
}

// The clerk's role is granted module M1 and report B2. Both modules are in the clerk's recent
// file, which is listed as it is.
TEST_F(MyModules, MainWindowListsAndLaunchesOnlyWhatTheRoleMaySee) {
  vx::test::AddAccount(folder, "clerk", "pw", "住院收费员");
  folder.WriteUserInfo("", "clerk", "住院收费员");
  folder.CopyModule("recorder_module.so", std::getenv("VX_FIXTURE_MODULE_DIR"));
  const std::string log = folder.file("calls.log");
  ::setenv("VX_FIXTURE_LOG", log.c_str(), 1);
  folder.Exec("insert into system_soft ([模块名称],[模块身份证],[模块编号],[状态]) values "
              "('允许','55','M1','Y'),('禁止','66','M2','Y')");
  folder.Exec("insert into system_soft_limit ([模块编号],[角色策略]) values ('M1','住院收费员')");
  folder.Exec("insert into system_vextora ([模块名称],[模块身份证],[库文件名],[函数名称],[第三参数],"
              "[第四参数]) values ('允许','55','recorder_module.so','记录参数','甲',''),"
              "('禁止','66','recorder_module.so','记录参数','乙','')");
  folder.Exec("insert into system_bb ([报表标题],[模块身份证],[报表编号]) values "
              "('月报','77','B1'),('年报','78','B2')");
  folder.Exec("insert into system_limit_bb ([报表编号],[角色策略]) values ('B2','住院收费员')");
  vx::SaveRecentModules(*vx::RecentModulesPath("clerk"), {{"允许", "55"}, {"禁止", "66"}});

  QMainWindow* w = vx::MainWindow::Load()->window();
  auto* modules = vx::FindComponentAs<vx::ListView>(w, "模块_超级框");
  auto* reports = vx::FindComponentAs<vx::ListView>(w, "报表_超级框");
  // The file is listed as it stands; the reports are those of the role.
  EXPECT_EQ(Rows(*modules), "允许=55;禁止=66;");
  EXPECT_EQ(Rows(*reports), "年报=78;");
  // Both rows are activated, but only the granted module is called. Its call carries the main
  // window handle, the shell connection reference and the registry default "甲".
  for (int row : {0, 1}) {
    modules->setCurrentCell(row, 0);
    emit modules->cellActivated(row, 0);
  }
  EXPECT_EQ(vx::test::RecordedCalls(log), "call|" + std::to_string(vx::TheMainWindow()->handle()) +
                                              "|" + vx::ShellConnectionRef() + "|甲|\n");

  // The refresh button reads the reports again.
  folder.Exec("insert into system_limit_bb ([报表编号],[角色策略]) values ('B1','住院收费员')");
  vx::FindComponentAs<QAbstractButton>(w, "报表刷新_超级按钮")->click();
  // A report granted after start-up appears once refresh is clicked.
  EXPECT_EQ(Rows(*reports), "年报=78;月报=77;");

  // The settings button opens the chooser (only what the role sees, the
  // file's names ticked); its confirmation is listed at once.
  std::string offered;
  // The click below blocks while the chooser runs modally. This timer fires inside that loop,
  // records what is offered, unticks the only item and confirms.
  QTimer::singleShot(0, [&] {
    QWidget* chooser = QApplication::activeModalWidget();
    ASSERT_NE(chooser, nullptr);
    auto* list = vx::FindComponentAs<QListWidget>(chooser, "选择列表框1");
    for (int i = 0; i < list->count(); ++i)
      offered += list->item(i)->text().toStdString() + (list->item(i)->checkState() ? "+" : "-");
    list->item(0)->setCheckState(Qt::Unchecked);
    vx::FindComponentAs<QPushButton>(chooser, "模块选择_确定_按钮")->click();
  });
  vx::FindComponentAs<QAbstractButton>(w, "模块设置_超级按钮")->click();
  // Only the module the role may see is offered, ticked because its name is in the file.
  // Confirming with nothing ticked empties the main list at once.
  EXPECT_EQ(offered, "允许+");
  EXPECT_EQ(Rows(*modules), "");
  EXPECT_TRUE(port.entries.empty());
  delete w;
}

}  // namespace
