// The personal-settings module of the suite. 个人设置 opens a small modal
// window over the caller with the settings of this workstation that belong to
// its user: how many reminders the home page lists, which console page opens
// at start, and whether the beginner's wizard runs at every start. OK writes
// them to the program folder's ini files; Cancel changes nothing.
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdint>

#include "platform/os/ini_file.h"
#include "platform/os/program_folder.h"
#include "shared/local_files.h"
#include "shared/settings.h"
#include "shared/sql_text.h"

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

void RunSettingsWindow(QWidget* parent) {
  const std::string systemIni = vx::ProgramPath("systeminfo.ini");
  const std::string setIni = vx::ProgramPath("sysset.ini");

  QDialog dialog(parent);
  dialog.setObjectName("个人设置窗口");
  dialog.setWindowTitle(QString::fromUtf8("个人设置"));
  dialog.setModal(true);
  auto* layout = new QVBoxLayout(&dialog);
  auto* form = new QFormLayout;

  vx::UserInfoValues user;
  vx::ReadUserInfoFile(&user);
  form->addRow(QString::fromUtf8("登陆帐号："), new QLabel(Q(user.loginName), &dialog));

  auto* rows = new QSpinBox(&dialog);
  rows->setObjectName("提醒条数_框");
  rows->setRange(0, 999);
  const long long storedRows = vx::ParseCount(vx::ReadSetting(systemIni, "erpvexto", "txs", "10"));
  rows->setValue(storedRows < 0 ? 10 : static_cast<int>(std::min(storedRows, 999LL)));
  form->addRow(QString::fromUtf8("首页显示最近提醒条数："), rows);

  auto* page = new QSpinBox(&dialog);
  page->setObjectName("首页页面_框");
  page->setRange(0, 99);
  const long long storedPage =
      vx::ParseCount(vx::ReadSetting(systemIni, "erpvexto", "conmain", "0"));
  page->setValue(storedPage < 0 ? 0 : static_cast<int>(std::min(storedPage, 99LL)));
  form->addRow(QString::fromUtf8("启动时显示的页面（0 首页，1 工作台）："), page);

  auto* wizard = new QCheckBox(QString::fromUtf8("每次启动都运行新手向导"), &dialog);
  wizard->setObjectName("新手向导_选择框");
  wizard->setChecked(vx::ReadSetting(setIni, "vextoraset", "nostepwin", "") == "N");
  form->addRow(wizard);
  layout->addLayout(form);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->button(QDialogButtonBox::Ok)->setText(QString::fromUtf8("确定"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf8("取消"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);

  if (dialog.exec() != QDialog::Accepted) return;
  vx::IniWrite(systemIni, "erpvexto", "txs", std::to_string(rows->value()));
  vx::IniWrite(systemIni, "erpvexto", "conmain", std::to_string(page->value()));
  vx::IniWrite(setIni, "vextoraset", "nostepwin", wizard->isChecked() ? "N" : "Y");
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int 个人设置(intptr_t window,
                                                             const char* /*connectionRef*/,
                                                             const char* /*arg3*/,
                                                             const char* /*arg4*/) {
  RunSettingsWindow(QWidget::find(static_cast<WId>(window)));
  return 1;
}
