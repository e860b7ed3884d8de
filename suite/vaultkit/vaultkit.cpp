// The backup module of the suite. 数据备份恢复 opens a small modal window over
// the caller: for the embedded database it makes a backup copy on request and
// lists the copies (restoring is replacing the database file while no program
// uses it, which the window explains); for a server database it says that the
// server's own tools do the backup.
#include <QDateTime>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdint>

#include "platform/odbc/database_ref.h"
#include "platform/os/program_folder.h"
#include "suite/vaultkit/database_backup.h"

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

void RunBackupWindow(QWidget* parent, vx::DatabaseRef* db) {
  QDialog dialog(parent);
  dialog.setObjectName("备份与恢复窗口");
  dialog.setWindowTitle(QString::fromUtf8("备份与恢复"));
  dialog.setModal(true);
  dialog.resize(520, 360);
  auto* layout = new QVBoxLayout(&dialog);
  auto* about = new QLabel(&dialog);
  about->setObjectName("说明_标签");
  about->setWordWrap(true);
  layout->addWidget(about);

  const std::string folder = vx::ProgramFolder();
  auto* list = new QListWidget(&dialog);
  list->setObjectName("备份_列表");
  auto* status = new QLabel(&dialog);
  status->setObjectName("结果_标签");
  status->setWordWrap(true);
  auto* backup = new QPushButton(QString::fromUtf8("立即备份"), &dialog);
  backup->setObjectName("备份_按钮");
  auto refresh = [list, folder] {
    list->clear();
    for (const std::string& file : vx::ListBackups(folder)) list->addItem(Q(file));
  };

  if (db && vx::IsEmbeddedDatabase(*db)) {
    about->setText(Q("备份把正在使用的数据库完整复制到 " + vx::BackupFolder(folder) +
                     "。\n恢复：退出所有使用该数据库的程序，再用备份文件替换数据库文件。"));
    QObject::connect(backup, &QPushButton::clicked, &dialog, [=] {
      const std::string stamp =
          QDateTime::currentDateTime().toString("yyyyMMdd-hhmmss").toStdString();
      const vx::BackupResult result = vx::BackupEmbeddedDatabase(*db, folder, stamp);
      status->setText(Q(result.ok ? "备份完成：" + result.file : result.message));
      refresh();
    });
    refresh();
  } else {
    about->setText(QString::fromUtf8(
        "本系统使用服务器数据库。服务器数据库请由管理员在服务器上用数据库自带的备份工具"
        "（如 pg_dump、mariadb-dump）备份与恢复，本窗口不做此项工作。"));
    backup->setEnabled(false);
    list->hide();
  }
  layout->addWidget(list, 1);
  layout->addWidget(status);
  auto* close = new QPushButton(QString::fromUtf8("关闭"), &dialog);
  close->setObjectName("关闭_按钮");
  QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(backup);
  buttons->addWidget(close);
  layout->addLayout(buttons);
  dialog.exec();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int 数据备份恢复(intptr_t window,
                                                                   const char* connectionRef,
                                                                   const char* /*arg3*/,
                                                                   const char* /*arg4*/) {
  vx::DatabaseRef* db = vx::ResolveConnectionRef(connectionRef ? connectionRef : "");
  RunBackupWindow(QWidget::find(static_cast<WId>(window)), db);
  return 1;
}
