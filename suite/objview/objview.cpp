// The object viewer of the suite. 对象查看 opens a modal window over the
// caller listing every object of one kind (argument 3): the rows of the table
// that system_dx names for that kind, every column but ID, read-only; the
// window closes with 关闭. A kind without a readable table is reported
// instead. It works on the caller's connection (the connection reference)
// or, without a usable one, on a connection of its own from lib/Connect.dat.
// The result is 1 when the objects were shown.
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/odbc/database_ref.h"
#include "platform/odbc/odbc_result.h"
#include "shared/database_connection.h"
#include "shared/messages.h"
#include "shared/outage.h"
#include "shared/qt_message_port.h"
#include "shared/sql_operations.h"
#include "shared/sql_text.h"
#include "suite/choice/choice_dialog.h"

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

void ShowObjects(QWidget* parent, const std::string& kind, const vx::QueryResult& objects) {
  std::vector<int> shown;
  const int key = objects.columnIndex("ID");
  for (int c = 0; c < static_cast<int>(objects.columns().size()); ++c)
    if (c != key) shown.push_back(c);

  QDialog dialog(parent);
  dialog.setObjectName("对象查看窗口");
  dialog.setWindowTitle(Q(kind));
  dialog.setModal(true);
  dialog.resize(520, 360);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel(Q(kind + "：共 " + std::to_string(objects.rowCount()) + " 个"), &dialog));

  auto* table = new QTableWidget(static_cast<int>(objects.rowCount()), static_cast<int>(shown.size()),
                                 &dialog);
  table->setObjectName("对象列表");
  QStringList titles;
  for (int c : shown) titles << Q(objects.columns()[c]);
  table->setHorizontalHeaderLabels(titles);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->verticalHeader()->hide();
  table->horizontalHeader()->setStretchLastSection(true);
  for (int r = 0; r < static_cast<int>(objects.rowCount()); ++r)
    for (int k = 0; k < static_cast<int>(shown.size()); ++k)
      table->setItem(r, k, new QTableWidgetItem(Q(objects.row(r)[shown[k]].value_or(""))));
  layout->addWidget(table, 1);

  auto* buttons = new QHBoxLayout;
  auto* close = new QPushButton(QString::fromUtf8("关闭"), &dialog);
  close->setObjectName("关闭_按钮");
  buttons->addStretch(1);
  buttons->addWidget(close);
  layout->addLayout(buttons);
  QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
  dialog.exec();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int 对象查看(intptr_t window,
                                                               const char* connectionRef,
                                                               const char* kindText,
                                                               const char* /*arg4*/) {
  vx::InstallQtMessagePort();
  vx::DatabaseRef own;
  vx::DatabaseRef* db = vx::CallerOrOwnDatabase(connectionRef, own, "objview");
  if (!db) return 0;
  const std::string kind = kindText ? kindText : "";
  const vx::Answer<std::string> tableRead = vx::ObjectDataTable(*db, kind);
  if (tableRead.unreachable()) {
    vx::TellDatabaseUnreachable();
    return 0;
  }
  const std::string& table = tableRead.value();
  vx::QueryResult objects;
  if (vx::IsSafeIdentifier(table))
    objects = vx::RunQuery(*db, "select * from " + table + " order by [ID]");
  if (objects.unreachable()) {
    vx::TellDatabaseUnreachable();
    return 0;
  }
  if (!objects.ok()) {
    vx::ShowMessage("无法读取对象“" + kind + "”：没有找到它的数据表！", 2);
    return 0;
  }
  ShowObjects(vx::suite::CallerWindow(window), kind, objects);
  return 1;
}
