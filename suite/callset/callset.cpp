// The dictionary editor of the suite. 调用设置 edits the items of one list
// kind of setup_sz (argument 3): add an item, rename the selected one to the
// text in the box, delete the selected one. Every change is written at once;
// the window closes with 关闭. It works on the caller's connection (the
// connection reference) or, without a usable one, on a connection of its own
// from lib/Connect.dat. The result is 1 when the editor was shown.
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/odbc/database_ref.h"
#include "platform/odbc/odbc_result.h"
#include "shared/database_connection.h"
#include "shared/outage.h"
#include "shared/qt_message_port.h"
#include "shared/sql_operations.h"
#include "shared/sql_text.h"
#include "suite/choice/choice_dialog.h"

namespace {

struct Item {
  std::string id;
  std::string text;
};

// The items of the list; those shown stay (and the user hears why) when the
// database could not be reached.
std::vector<Item> ReadItems(vx::DatabaseRef& db, const std::string& kind, const std::vector<Item>& shown) {
  std::vector<Item> items;
  vx::QueryResult result = vx::RunQuery(
      db, "select [ID],[项目] from setup_sz where [类型]=" + vx::Quote(kind) + " order by [ID]");
  if (result.unreachable()) {
    vx::TellDatabaseUnreachable();
    return shown;
  }
  for (; result.ok() && !result.atEnd(); result.moveNext())
    items.push_back({result.text(std::size_t{0}), result.text(std::size_t{1})});
  return items;
}

void RunEditor(QWidget* parent, vx::DatabaseRef& db, const std::string& kind) {
  QDialog dialog(parent);
  dialog.setObjectName("调用设置窗口");
  dialog.setWindowTitle(QString::fromStdString("设置" + kind));
  dialog.setModal(true);
  dialog.resize(320, 360);
  auto* layout = new QVBoxLayout(&dialog);
  auto* list = new QListWidget(&dialog);
  list->setObjectName("项目列表");
  layout->addWidget(list, 1);
  auto* text = new QLineEdit(&dialog);
  text->setObjectName("项目_编辑框");
  layout->addWidget(text);
  auto* buttons = new QHBoxLayout;
  auto* add = new QPushButton(QString::fromUtf8("添加"), &dialog);
  auto* rename = new QPushButton(QString::fromUtf8("修改"), &dialog);
  auto* remove = new QPushButton(QString::fromUtf8("删除"), &dialog);
  auto* close = new QPushButton(QString::fromUtf8("关闭"), &dialog);
  add->setObjectName("添加_按钮");
  rename->setObjectName("修改_按钮");
  remove->setObjectName("删除_按钮");
  close->setObjectName("关闭_按钮");
  for (QPushButton* b : {add, rename, remove, close}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  layout->addLayout(buttons);

  auto items = std::make_shared<std::vector<Item>>();
  auto reload = [&db, kind, list, items] {
    *items = ReadItems(db, kind, *items);
    list->clear();
    for (const Item& item : *items) list->addItem(QString::fromStdString(item.text));
  };
  auto selected = [list, items]() -> const Item* {
    const int row = list->currentRow();
    return row >= 0 && row < static_cast<int>(items->size()) ? &(*items)[row] : nullptr;
  };
  QObject::connect(list, &QListWidget::currentRowChanged, &dialog, [text, items](int row) {
    if (row >= 0 && row < static_cast<int>(items->size()))
      text->setText(QString::fromStdString((*items)[row].text));
  });
  QObject::connect(add, &QPushButton::clicked, &dialog, [&db, kind, text, reload, list] {
    const std::string value = text->text().trimmed().toStdString();
    if (value.empty()) return;
    vx::InsertRecord(db, "setup_sz",
                     "([类型],[项目]) values (" + vx::Quote(kind) + "," + vx::Quote(value) + ")");
    reload();
    list->setCurrentRow(list->count() - 1);
  });
  QObject::connect(rename, &QPushButton::clicked, &dialog, [&db, text, reload, selected, list] {
    const Item* item = selected();
    const std::string value = text->text().trimmed().toStdString();
    if (!item || value.empty()) return;
    const int row = list->currentRow();
    vx::UpdateRecords(db, "setup_sz", "[项目]=" + vx::Quote(value), "[ID]=" + vx::Quote(item->id));
    reload();
    list->setCurrentRow(row);
  });
  QObject::connect(remove, &QPushButton::clicked, &dialog, [&db, reload, selected] {
    const Item* item = selected();
    if (!item) return;
    vx::DeleteRecords(db, "setup_sz", "[ID]=" + vx::Quote(item->id));
    reload();
  });
  QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
  reload();
  dialog.exec();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int 调用设置(intptr_t window,
                                                               const char* connectionRef,
                                                               const char* kind,
                                                               const char* /*arg4*/) {
  vx::InstallQtMessagePort();
  vx::DatabaseRef own;
  vx::DatabaseRef* db = vx::CallerOrOwnDatabase(connectionRef, own, "callset");
  if (!db) return 0;
  RunEditor(vx::suite::CallerWindow(window), *db, kind ? kind : "");
  return 1;
}
