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
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <cstdlib>

#include "platform/module/module_call.h"
#include "platform/odbc/odbc_connection.h"
#include "platform/os/ini_file.h"
#include "platform/odbc/odbc_result.h"
#include "tests/desktop/test_program_folder.h"
#include "tests/support/gui_test_app.h"

namespace {

int Call(const char* library, const char* function, const std::string& connectionRef) {
  return vx::CallModuleFunction(std::getenv("VX_BIN_DIR"), library, function, 0, connectionRef,
                                "", "");
}

void Save(QWidget* window, const char* name) {
  if (const char* folder = std::getenv("VX_TEST_PICTURES"))
    window->grab().save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}

TEST(SuiteWindows, BackupCopiesTheCallersEmbeddedDatabase) {
  vx::test::TestProgramFolder folder("vaultkit_window");
  folder.Exec("insert into system_info ([项目],[项目值]) values ('企业名称','示范医院')");
  std::string result;
  QTimer::singleShot(0, [&] {
    QWidget* window = QApplication::activeModalWidget();
    ASSERT_NE(window, nullptr);
    window->findChild<QPushButton*>("备份_按钮")->click();
    result = window->findChild<QLabel*>("结果_标签")->text().toStdString();
    Save(window, "vaultkit");
    window->findChild<QPushButton*>("关闭_按钮")->click();
  });
  EXPECT_EQ(Call("vaultkit.so", "数据备份恢复", vx::ConnectionRefText(folder.db())), 1);
  ASSERT_EQ(result.rfind("备份完成：" + folder.file("data/backup/vx-"), 0), 0u) << result;

  vx::DatabaseRef copy;
  ASSERT_TRUE(vx::OpenDatabase(copy, "DRIVER={SQLite3};Database=" + result.substr(result.find('/')) + ";"));
  EXPECT_EQ(vx::RunQuery(copy, "select [项目值] from system_info").text("项目值"), "示范医院");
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
  EXPECT_EQ(Call("vaultkit.so", "数据备份恢复", "0"), 1);
  EXPECT_FALSE(backupEnabled);
}

TEST(SuiteWindows, PersonalSettingsAreWrittenOnOkOnly) {
  vx::test::TestProgramFolder folder("profdesk_window");
  folder.WriteUserInfo("", "zhang", "护士");
  const std::string systemIni = folder.file("systeminfo.ini");
  const std::string setIni = folder.file("sysset.ini");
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
  EXPECT_EQ(vx::IniRead(systemIni, "erpvexto", "txs", "none"), "none");
  edit(true);
  EXPECT_EQ(vx::IniRead(systemIni, "erpvexto", "txs"), "25");
  EXPECT_EQ(vx::IniRead(systemIni, "erpvexto", "conmain"), "1");
  EXPECT_EQ(vx::IniRead(setIni, "vextoraset", "nostepwin"), "N");
}

}  // namespace
