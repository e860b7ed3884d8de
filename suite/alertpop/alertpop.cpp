// The real-time reminder pop-up of the suite. 提醒实时弹窗 receives the
// address of the caller's database reference as its one integer and shows,
// in a small modal window at the lower right of the screen, the signed-in
// user's unread reminders that have started at the server's time. "知道了"
// closes it (the desktop offers it again at its next count), and so does the
// pop-up itself after a few seconds, so that an unattended workstation is
// not held up; "全部已读" marks the listed ones as read. Nothing is shown
// when none is due or the address names no database reference.
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdint>
#include <string>

#include "platform/odbc/database_ref.h"
#include "shared/local_files.h"
#include "shared/qt_message_port.h"
#include "shared/reminder_rules.h"
#include "shared/sql_operations.h"

namespace {

constexpr int kShownMilliseconds = 10000;

QString Q(const std::string& text) { return QString::fromStdString(text); }

int RunPopUp(vx::DatabaseRef& db) {
  const std::optional<vx::DateTime> now = vx::ServerDateTime(db);
  if (!now) return 0;
  const std::string login = vx::ReadUserInfoFile();
  const std::vector<vx::ReminderRow> due = vx::DueReminders(db, login, *now);
  if (due.empty()) return 0;

  QDialog dialog;
  dialog.setObjectName("提醒弹窗");
  dialog.setWindowTitle(QString::fromUtf8("新提醒"));
  dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
  dialog.setModal(true);
  dialog.resize(320, 220);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(
      new QLabel(Q("您有 " + std::to_string(due.size()) + " 条新提醒："), &dialog));
  auto* list = new QListWidget(&dialog);
  list->setObjectName("提醒列表");
  for (const vx::ReminderRow& row : due)
    list->addItem(Q(row.title + (row.sender.empty() ? "" : "（" + row.sender + "）")));
  layout->addWidget(list, 1);
  auto* buttons = new QHBoxLayout;
  auto* markAll = new QPushButton(QString::fromUtf8("全部已读"), &dialog);
  auto* ok = new QPushButton(QString::fromUtf8("知道了"), &dialog);
  markAll->setObjectName("全部已读_按钮");
  ok->setObjectName("知道了_按钮");
  buttons->addStretch(1);
  buttons->addWidget(markAll);
  buttons->addWidget(ok);
  layout->addLayout(buttons);
  QObject::connect(markAll, &QPushButton::clicked, &dialog, [&db, &due, &login, &dialog] {
    for (const vx::ReminderRow& row : due) vx::MarkReminderReceived(db, row.number, login);
    dialog.accept();
  });
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::reject);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    dialog.move(area.right() - dialog.width() - 8, area.bottom() - dialog.height() - 8);
  }
  QTimer::singleShot(kShownMilliseconds, &dialog, &QDialog::reject);
  dialog.exec();
  return 1;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int 提醒实时弹窗(intptr_t database,
                                                                   const char* /*unused*/,
                                                                   const char* /*unused*/,
                                                                   const char* /*unused*/) {
  vx::DatabaseRef* db = vx::ResolveConnectionRef(std::to_string(database));
  if (!db) return 0;
  vx::InstallQtMessagePort();
  return RunPopUp(*db);
}
