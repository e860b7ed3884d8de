#include "suite/choice/choice_dialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vx::suite {

std::optional<std::size_t> RunChoiceDialog(QWidget* parent, const std::string& title,
                                           const ChoiceRows& rows) {
  QDialog dialog(parent);
  dialog.setObjectName("选择窗口");
  dialog.setWindowTitle(QString::fromStdString(title));
  dialog.setModal(true);
  dialog.resize(460, 360);
  auto* layout = new QVBoxLayout(&dialog);

  auto* filter = new QLineEdit(&dialog);
  filter->setObjectName("查找_编辑框");
  filter->setPlaceholderText(QString::fromUtf8("查找"));
  layout->addWidget(filter);

  auto* table = new QTableWidget(&dialog);
  table->setObjectName("选择列表");
  table->setColumnCount(static_cast<int>(rows.titles.size()));
  QStringList headers;
  for (const std::string& t : rows.titles) headers << QString::fromStdString(t);
  table->setHorizontalHeaderLabels(headers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->verticalHeader()->hide();
  table->horizontalHeader()->setStretchLastSection(true);
  table->setRowCount(static_cast<int>(rows.rows.size()));
  for (int r = 0; r < static_cast<int>(rows.rows.size()); ++r)
    for (int c = 0; c < table->columnCount(); ++c) {
      const auto& row = rows.rows[static_cast<std::size_t>(r)];
      const std::string cell = static_cast<std::size_t>(c) < row.size() ? row[c] : std::string();
      table->setItem(r, c, new QTableWidgetItem(QString::fromStdString(cell)));
    }
  if (table->rowCount() > 0) table->selectRow(0);
  layout->addWidget(table, 1);

  auto* buttons = new QHBoxLayout;
  auto* ok = new QPushButton(QString::fromUtf8("确定"), &dialog);
  auto* cancel = new QPushButton(QString::fromUtf8("取消"), &dialog);
  ok->setObjectName("确定_按钮");
  cancel->setObjectName("取消_按钮");
  ok->setAutoDefault(false);
  cancel->setAutoDefault(false);
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);

  std::optional<std::size_t> chosen;
  auto choose = [&] {
    const int row = table->currentRow();
    if (row < 0 || table->isRowHidden(row)) return;
    chosen = static_cast<std::size_t>(row);
    dialog.accept();
  };
  QObject::connect(ok, &QPushButton::clicked, &dialog, choose);
  // A row activated: Enter on it, or a double click.
  QObject::connect(table, &QTableWidget::cellActivated, &dialog, [&](int, int) { choose(); });
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  // Enter in the search box: the only row left is chosen; among several the
  // list takes the keyboard, its first row current, for the next Enter.
  QObject::connect(filter, &QLineEdit::returnPressed, &dialog, [&] {
    int shown = 0, first = -1;
    for (int r = 0; r < table->rowCount(); ++r)
      if (!table->isRowHidden(r) && shown++ == 0) first = r;
    if (shown == 1) {
      table->selectRow(first);
      choose();
    } else if (shown > 1) {
      if (table->currentRow() < 0 || table->isRowHidden(table->currentRow())) table->selectRow(first);
      table->setFocus(Qt::OtherFocusReason);
    }
  });
  QObject::connect(filter, &QLineEdit::textChanged, &dialog, [table](const QString& text) {
    int first = -1;
    for (int r = 0; r < table->rowCount(); ++r) {
      bool match = text.isEmpty();
      for (int c = 0; !match && c < table->columnCount(); ++c)
        match = table->item(r, c)->text().contains(text, Qt::CaseInsensitive);
      table->setRowHidden(r, !match);
      if (match && first < 0) first = r;
    }
    if (first >= 0)
      table->selectRow(first);
    else
      table->setCurrentCell(-1, -1);
  });

  dialog.exec();
  return chosen;
}

QWidget* CallerWindow(intptr_t window) {
  return window ? QWidget::find(static_cast<WId>(window)) : nullptr;
}

}  // namespace vx::suite
