#include "suite/choice/choice_dialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <numeric>

#include "platform/ui/window_placement.h"

namespace vx::suite {
namespace {

// The chooser's least size, and the part of the screen it may take at most.
constexpr int kLeastWidth = 460;
constexpr int kLeastHeight = 360;
constexpr double kMostOfScreen = 0.9;
// On a small screen the chooser may take all but this much of its width.
constexpr int kScreenEdges = 24;
// What a window manager's frame may add around the chooser (its title bar
// above): kept on the screen too.
constexpr QSize kFrameAllowance(8, 32);
// Room around a cell's text, and the narrowest a column becomes.
constexpr int kCellPadding = 12;
constexpr int kNarrowestColumn = 48;

// Caps the columns so that they fit `room`: those narrower than the cap keep
// their widths.
std::vector<int> CapColumns(const std::vector<int>& wanted, int room, int narrowest) {
  const int total = std::accumulate(wanted.begin(), wanted.end(), 0);
  if (total <= room || wanted.empty()) return wanted;
  // The largest cap at which the capped widths still fit.
  std::vector<int> sorted = wanted;
  std::sort(sorted.begin(), sorted.end());
  int cap = narrowest, below = 0;
  const int count = static_cast<int>(sorted.size());
  for (int i = 0; i < count; ++i) {
    // Columns i.. all take the same cap; those before keep their widths.
    const int even = (room - below) / (count - i);
    if (even <= sorted[static_cast<std::size_t>(i)]) {
      cap = std::max(even, narrowest);
      break;
    }
    below += sorted[static_cast<std::size_t>(i)];
  }
  std::vector<int> widths;
  for (int w : wanted) widths.push_back(std::min(w, cap));
  return widths;
}

// Columns as wide as their titles and texts, the chooser as wide as they are
// (within the screen), centred over `over` and kept on its screen.
void FitToColumns(QDialog& dialog, QTableWidget& table, const ChoiceRows& rows, QWidget* over) {
  QScreen* screen = over ? over->screen() : dialog.screen();
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  const int mostWidth = std::max(static_cast<int>(area.width() * kMostOfScreen),
                                 area.width() - kScreenEdges);
  const int mostHeight = static_cast<int>(area.height() * kMostOfScreen);

  std::vector<int> wanted;
  const QFontMetrics metrics = table.fontMetrics();
  for (int c = 0; c < table.columnCount(); ++c) {
    int width = table.horizontalHeader()->sectionSizeHint(c);
    for (int r = 0; r < table.rowCount(); ++r)
      width = std::max(width, metrics.horizontalAdvance(table.item(r, c)->text()) + kCellPadding);
    wanted.push_back(width);
  }
  // What the chooser takes beside its columns: its margins, the table's
  // frame and a vertical scroll bar.
  const QMargins margins = dialog.layout()->contentsMargins();
  const int beside = margins.left() + margins.right() + 2 * table.frameWidth() +
                     table.style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2;
  std::vector<bool> whole;
  for (std::size_t c = 0; c < rows.titles.size(); ++c)
    whole.push_back(c == 0 || std::find(rows.keptWhole.begin(), rows.keptWhole.end(), rows.titles[c]) !=
                                  rows.keptWhole.end());
  const std::vector<int> widths = FitColumnWidths(wanted, mostWidth - beside, kNarrowestColumn, whole);
  for (int c = 0; c < table.columnCount(); ++c) {
    table.setColumnWidth(c, widths[static_cast<std::size_t>(c)]);
    // A text cut short shows whole under the mouse.
    if (widths[static_cast<std::size_t>(c)] < wanted[static_cast<std::size_t>(c)])
      for (int r = 0; r < table.rowCount(); ++r) table.item(r, c)->setToolTip(table.item(r, c)->text());
  }
  const int columns = std::accumulate(widths.begin(), widths.end(), 0);
  const QSize size(std::clamp(columns + beside, std::min(kLeastWidth, mostWidth), mostWidth),
                   std::min(kLeastHeight, mostHeight));
  dialog.resize(size);

  // Centred over the window that opened it (the screen's middle without
  // one), and wholly on the screen.
  CentreOver(&dialog, over, kFrameAllowance);
}

}  // namespace

std::vector<int> FitColumnWidths(const std::vector<int>& wanted, int room, int narrowest,
                                 const std::vector<bool>& whole) {
  if (std::accumulate(wanted.begin(), wanted.end(), 0) <= room) return wanted;
  int kept = 0;
  std::vector<int> others;
  for (std::size_t c = 0; c < wanted.size(); ++c) {
    if (c < whole.size() && whole[c])
      kept += wanted[c];
    else
      others.push_back(wanted[c]);
  }
  const int left = room - kept;
  if (kept == 0 || others.empty() || left < narrowest * static_cast<int>(others.size()))
    return CapColumns(wanted, room, narrowest);
  const std::vector<int> capped = CapColumns(others, left, narrowest);
  std::vector<int> widths;
  std::size_t next = 0;
  for (std::size_t c = 0; c < wanted.size(); ++c)
    widths.push_back(c < whole.size() && whole[c] ? wanted[c] : capped[next++]);
  return widths;
}

std::optional<std::size_t> RunChoiceDialog(QWidget* parent, const std::string& title,
                                           const ChoiceRows& rows) {
  QWidget* over = parent ? parent->window() : WindowInUse();
  QDialog dialog(over);
  dialog.setObjectName("选择窗口");
  dialog.setWindowTitle(QString::fromStdString(title));
  dialog.setModal(true);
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

  FitToColumns(dialog, *table, rows, over);
  dialog.exec();
  return chosen;
}

QWidget* CallerWindow(intptr_t window) {
  return window ? QWidget::find(static_cast<WId>(window)) : nullptr;
}

}  // namespace vx::suite
