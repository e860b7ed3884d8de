// The backup and personal-settings modules as the desktop calls them: each is
// a modal window over the caller that returns when closed. The backup window
// copies the caller's embedded database; the settings window writes the
// workstation's settings on OK only.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QTableWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <cstdlib>
#include <filesystem>

#include "platform/module/module_call.h"
#include "platform/odbc/odbc_connection.h"
#include "platform/odbc/odbc_result.h"
#include "shared/settings.h"
#include "tests/desktop/test_program_folder.h"
#include "tests/support/answer_matchers.h"
#include "tests/support/gui_test_app.h"

namespace {

// Passes 0 as the integer argument and empty third and fourth arguments. The module folder comes
// from VX_BIN_DIR.
int Call(const char* library, const char* function, const std::string& connectionRef) {
  return vx::CallModuleFunction(std::getenv("VX_BIN_DIR"), library, function, 0, connectionRef,
                                "", "");
}

// Same call, but the module gets the given third and fourth arguments; the fourth defaults to
// empty.
int CallWith(const char* library, const char* function, const std::string& connectionRef,
             const std::string& argument3, const std::string& argument4 = "") {
  return vx::CallModuleFunction(std::getenv("VX_BIN_DIR"), library, function, 0, connectionRef,
                                argument3, argument4);
}

// Reads and closes the message box a module shows with its own port.
void OnMessageBox(std::string& text) {
  // Queued before the call, because the call blocks inside the box's own loop and the zero timer
  // fires there. `text` is captured by reference, so it must outlive the box.
  QTimer::singleShot(0, [&text] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    text = box->text().toStdString();
    box->accept();
  });
}

// Writes a picture only when VX_TEST_PICTURES names a folder; otherwise it does nothing.
void Save(QWidget* window, const char* name) {
  if (const char* folder = std::getenv("VX_TEST_PICTURES"))
    window->grab().save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}

TEST(SuiteWindows, BackupCopiesTheCallersEmbeddedDatabase) {
  vx::test::TestProgramFolder folder("vaultkit_window");
  folder.Exec("insert into system_info ([项目],[项目值]) values ('企业名称','示范医院')");
  std::string result;
  // The clicks are queued first because Call returns only after the modal window is closed.
  QTimer::singleShot(0, [&] {
    QWidget* window = QApplication::activeModalWidget();
    ASSERT_NE(window, nullptr);
    window->findChild<QPushButton*>("备份_按钮")->click();
    result = window->findChild<QLabel*>("结果_标签")->text().toStdString();
    Save(window, "vaultkit");
    window->findChild<QPushButton*>("关闭_按钮")->click();
  });
  EXPECT_EQ(Call("vaultkit.so", "数据备份恢复", vx::ConnectionRefText(folder.db())), 1);
  // Checks that the label starts with the done text followed by the backup folder's path and the
  // "vx-" prefix.
  ASSERT_EQ(result.rfind("备份完成：" + folder.file("data/backup/vx-"), 0), 0u) << result;

  vx::DatabaseRef copy;
  // The path is taken from the first '/' onward, which relies on folder.file giving an absolute
  // path.
  ASSERT_TRUE(vx::OpenDatabase(copy, "DRIVER={SQLite3};Database=" + result.substr(result.find('/')) + ";"));
  EXPECT_EQ(vx::test::Reached(vx::RunQuery(copy, "select [项目值] from system_info")).text("项目值"), "示范医院");
}

TEST(SuiteWindows, BackupWithoutAnEmbeddedDatabaseOnlyExplains) {
  vx::test::TestProgramFolder folder("vaultkit_server");
  bool backupEnabled = true;
  QTimer::singleShot(0, [&] {
    QWidget* window = QApplication::activeModalWidget();
    ASSERT_NE(window, nullptr);
    backupEnabled = window->findChild<QPushButton*>("备份_按钮")->isEnabled();
    window->findChild<QPushButton*>("关闭_按钮")->click();
  });
  // "0" as the reference gives no embedded database: the window still opens and returns 1, but
  // backup is disabled.
  EXPECT_EQ(Call("vaultkit.so", "数据备份恢复", "0"), 1);
  EXPECT_FALSE(backupEnabled);
}

TEST(SuiteWindows, PersonalSettingsAreWrittenOnOkOnly) {
  vx::test::TestProgramFolder folder("profdesk_window");
  folder.WriteUserInfo("", "zhang", "护士");
  const std::string systemIni = folder.file("systeminfo.ini");
  const std::string setIni = folder.file("sysset.ini");
  // Each run sets the same three values; only the closing button differs.
  auto edit = [&](bool ok) {
    QTimer::singleShot(0, [&, ok] {
      QWidget* window = QApplication::activeModalWidget();
      ASSERT_NE(window, nullptr);
      window->findChild<QSpinBox*>("提醒条数_框")->setValue(25);
      window->findChild<QSpinBox*>("首页页面_框")->setValue(1);
      window->findChild<QCheckBox*>("新手向导_选择框")->setChecked(true);
      Save(window, "profdesk");
      auto* buttons = window->findChild<QDialogButtonBox*>();
      buttons->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    });
    EXPECT_EQ(Call("profdesk.so", "个人设置", "0"), 1);
  };
  edit(false);
  // After Cancel the key is absent, so ReadSetting returns the given default "none".
  EXPECT_EQ(vx::ReadSetting(systemIni, "erpvexto", "txs", "none"), "none");
  edit(true);
  EXPECT_EQ(vx::ReadSetting(systemIni, "erpvexto", "txs"), "25");
  EXPECT_EQ(vx::ReadSetting(systemIni, "erpvexto", "conmain"), "1");
  // The checked 新手向导 box is stored as nostepwin=N in sysset.ini, not in systeminfo.ini.
  EXPECT_EQ(vx::ReadSetting(setIni, "vextoraset", "nostepwin"), "N");
}

TEST(SuiteWindows, ObjectViewerListsTheObjectsOfItsKind) {
  vx::test::TestProgramFolder folder("objview_window");
  // system_dx maps the kind 病床 to its table dx_bc.
  folder.Exec("insert into system_dx ([对象名称],[数据表],[状态]) values ('病床','dx_bc','Y')");
  folder.Exec("create table dx_bc (ID integer primary key, [病床编号] text, [病床名称] text, "
              "[状态] text)");
  folder.Exec("insert into dx_bc ([病床编号],[病床名称],[状态]) values "
              "('NK101','内科101床','空置状态'),('NK102','内科102床','使用状态')");
  std::string shown;
  QTimer::singleShot(0, [&] {
    QWidget* window = QApplication::activeModalWidget();
    ASSERT_NE(window, nullptr);
    auto* table = window->findChild<QTableWidget*>("对象列表");
    ASSERT_NE(table, nullptr);
    for (int c = 0; c < table->columnCount(); ++c)
      shown += table->horizontalHeaderItem(c)->text().toStdString() + ",";
    for (int r = 0; r < table->rowCount(); ++r)
      shown += ";" + table->item(r, 0)->text().toStdString() + "/" +
               table->item(r, 2)->text().toStdString();
    Save(window, "objview");
    window->findChild<QPushButton*>("关闭_按钮")->click();
  });
  EXPECT_EQ(CallWith("objview.so", "对象查看", vx::ConnectionRefText(folder.db()), "病床"), 1);
  // Only the three named columns are shown, without ID, each header followed by a comma, then
  // ";code/status" for each row.
  EXPECT_EQ(shown, "病床编号,病床名称,状态,;NK101/空置状态;NK102/使用状态");

  // A kind without a table is reported, and nothing is listed.
  std::string message;
  // Set before the call, since the call blocks while its box is open.
  OnMessageBox(message);
  EXPECT_EQ(CallWith("objview.so", "对象查看", vx::ConnectionRefText(folder.db()), "药品"), 0);
  EXPECT_EQ(message, "无法读取对象“药品”：没有找到它的数据表！");
}

TEST(SuiteWindows, DocumentDeskOpensTheFormsWindowWithoutAPatient) {
  vx::test::TestProgramFolder folder("formdesk");
  // The recording module stands in for the inpatient library; its export
  // plays the form's window.
  std::filesystem::copy_file(std::string(std::getenv("VX_FIXTURE_MODULE_DIR")) +
                                 "/recorder_module.so",
                             folder.file("Vextodll.so"));
  const std::string log = folder.file("calls.log");
  ::setenv("VX_FIXTURE_LOG", log.c_str(), 1);
  // The recorded line holds 0, the reference 12345, an empty field and 四, but not the form name
  // 记录参数.
  EXPECT_EQ(CallWith("formdesk.so", "打开单据", "12345", "记录参数", "四"), 42);
  EXPECT_EQ(vx::test::RecordedCalls(log), "call|0|12345||四\n");

  std::string message;
  OnMessageBox(message);
  EXPECT_EQ(CallWith("formdesk.so", "打开单据", "12345", "没有的单据"), 0);
  EXPECT_EQ(message, "无法打开单据“没有的单据”：没有找到它的业务窗口！");
  // The log is unchanged: an unknown form never calls the library.
  EXPECT_EQ(vx::test::RecordedCalls(log), "call|0|12345||四\n");
}

}  // namespace
