// The reminder viewer of the suite. 提醒查看 opens a modal window over the
// caller with every reminder addressed to the signed-in user, newest last,
// read or not; the selected one's text shows below the list, and the user
// marks reminders as read. It works on the caller's connection (the
// connection reference) or, without a usable one, opens its own from
// lib/Connect.dat; it returns when the window is closed.
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cstdint>
#include <vector>

#include "platform/odbc/database_ref.h"
#include "shared/database_connection.h"
#include "shared/local_files.h"
#include "shared/outage.h"
#include "shared/qt_message_port.h"
#include "shared/reminder_rules.h"

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

void RunViewer(QWidget* parent, vx::DatabaseRef& db, const std::string& login) {
  QDialog dialog(parent);
  dialog.setObjectName("提醒查看窗口");
  dialog.setWindowTitle(QString::fromUtf8("我的提醒"));
  dialog.setModal(true);
  dialog.resize(560, 400);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel(Q(login + " 的提醒"), &dialog));

  auto* table = new QTableWidget(&dialog);
  table->setObjectName("提醒列表");
  table->setColumnCount(4);
  table->setHorizontalHeaderLabels({QString::fromUtf8("提醒标题"), QString::fromUtf8("发送人"),
                                    QString::fromUtf8("提醒日期"), QString::fromUtf8("状态")});
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  table->verticalHeader()->hide();
  layout->addWidget(table, 3);

  auto* content = new QPlainTextEdit(&dialog);
  content->setObjectName("提醒内容");
  content->setReadOnly(true);
  layout->addWidget(content, 1);

  auto* buttons = new QHBoxLayout;
  auto* markOne = new QPushButton(QString::fromUtf8("标为已读"), &dialog);
  auto* markAll = new QPushButton(QString::fromUtf8("全部已读"), &dialog);
  auto* close = new QPushButton(QString::fromUtf8("关闭"), &dialog);
  markOne->setObjectName("已读_按钮");
  markAll->setObjectName("全部已读_按钮");
  close->setObjectName("关闭_按钮");
  buttons->addStretch(1);
  buttons->addWidget(markOne);
  buttons->addWidget(markAll);
  buttons->addWidget(close);
  layout->addLayout(buttons);

  auto rows = std::make_shared<std::vector<vx::ReminderRow>>();
  auto reload = [&db, login, table, content, rows] {
    const vx::Answer<std::vector<vx::ReminderRow>> read = vx::ReadUserReminders(db, login, false);
    // The list keeps what it showed while the database cannot be reached.
    if (read.unreachable()) return vx::TellDatabaseUnreachable();
    *rows = read.value();
    table->setRowCount(static_cast<int>(rows->size()));
    for (int r = 0; r < static_cast<int>(rows->size()); ++r) {
      const vx::ReminderRow& row = (*rows)[r];
      const std::string cells[4] = {row.title, row.sender, row.date,
                                    row.received ? "已读" : "未读"};
      for (int c = 0; c < 4; ++c) table->setItem(r, c, new QTableWidgetItem(Q(cells[c])));
    }
    content->clear();
  };
  QObject::connect(table, &QTableWidget::currentCellChanged, &dialog,
                   [content, rows](int row, int, int, int) {
                     content->setPlainText(row >= 0 && row < static_cast<int>(rows->size())
                                               ? Q((*rows)[row].content)
                                               : QString());
                   });
  QObject::connect(markOne, &QPushButton::clicked, &dialog, [&db, login, table, rows, reload] {
    const int row = table->currentRow();
    if (row < 0 || row >= static_cast<int>(rows->size())) return;
    vx::MarkReminderReceived(db, (*rows)[row].number, login);
    reload();
    table->setCurrentCell(row, 0);
  });
  QObject::connect(markAll, &QPushButton::clicked, &dialog, [&db, login, rows, reload] {
    for (const vx::ReminderRow& row : *rows)
      if (!row.received) vx::MarkReminderReceived(db, row.number, login);
    reload();
  });
  QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::reject);
  reload();
  dialog.exec();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int 提醒查看(intptr_t window,
                                                               const char* connectionRef,
                                                               const char* /*arg3*/,
                                                               const char* /*arg4*/) {
  // The module's own boxes (a failed update's error dialog) are real ones.
  vx::InstallQtMessagePort();
  vx::DatabaseRef own;
  vx::DatabaseRef* db = vx::CallerOrOwnDatabase(connectionRef, own, "notelist");
  if (!db) return 0;
  RunViewer(QWidget::find(static_cast<WId>(window)), *db, vx::ReadUserInfoFile());
  return 1;
}
