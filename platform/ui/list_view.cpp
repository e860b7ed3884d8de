#include "platform/ui/list_view.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStyledItemDelegate>
#include <algorithm>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace vx {

namespace {

Qt::Alignment ToQt(ColumnAlignment alignment) {
  switch (alignment) {
    case ColumnAlignment::Center:
      return Qt::AlignHCenter | Qt::AlignVCenter;
    case ColumnAlignment::Right:
      return Qt::AlignRight | Qt::AlignVCenter;
    case ColumnAlignment::Left:
      break;
  }
  return Qt::AlignLeft | Qt::AlignVCenter;
}

QString Q(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
std::string S(const QString& text) { return text.toUtf8().toStdString(); }

}  // namespace

// Draws each cell from the list's row store.
class ListViewDelegate : public QStyledItemDelegate {
 public:
  explicit ListViewDelegate(ListView* list) : QStyledItemDelegate(list), list_(list) {}

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    const ListView::StoredRow* row = list_->storedRow(index.row());
    if (!row) return;
    const auto column = static_cast<size_t>(index.column());
    if (column < row->texts.size() && !row->isBlanked(column)) {
      option->text = Q(row->texts[column]);
      option->features |= QStyleOptionViewItem::HasDisplay;
    }
    option->displayAlignment = ToQt(list_->columnAlignment(index.column()));
    if (column == 0) {
      const QIcon icon = list_->rowIcon(index.row());
      if (!icon.isNull()) {
        option->icon = icon;
        option->decorationSize = QSize(16, 16);
        option->features |= QStyleOptionViewItem::HasDecoration;
      }
    }
  }

 private:
  ListView* list_;
};

ListView::ListView(QWidget* parent) : QTableWidget(parent) {
  setItemDelegate(new ListViewDelegate(this));
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setShowGrid(false);
  setWordWrap(false);
  setIconSize(QSize(16, 16));
  verticalHeader()->hide();
  // Fixed row heights: rows are never measured one by one while a page is filled.
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(18);
  horizontalHeader()->setMinimumSectionSize(0);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setStretchLastSection(false);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // A stored window creates its columns after its properties are set; the
  // widths then go to the new columns.
  connect(horizontalHeader(), &QHeaderView::sectionCountChanged, this, [this](int oldCount, int newCount) {
    if (!insertingColumn_ && newCount > oldCount) applyStoredWidths(oldCount, newCount);
  });
}

std::string ListView::columnTitle(int column) const {
  const QTableWidgetItem* header = horizontalHeaderItem(column);
  return header ? S(header->text()) : std::string();
}

ColumnAlignment ListView::columnAlignment(int column) const {
  const QTableWidgetItem* header = horizontalHeaderItem(column);
  if (!header) return ColumnAlignment::Left;
  const int flags = header->textAlignment();
  if (flags & Qt::AlignRight) return ColumnAlignment::Right;
  if (flags & Qt::AlignHCenter) return ColumnAlignment::Center;
  return ColumnAlignment::Left;
}

int ListView::columnByTitle(const std::string& title) const {
  for (int c = 0; c < columnCount(); ++c)
    if (columnTitle(c) == title) return c;
  return -1;
}

void ListView::insertColumnAt(int column, const std::string& title, int width,
                              ColumnAlignment alignment) {
  column = std::clamp(column, 0, columnCount());
  for (StoredRow& row : rows_) {
    if (static_cast<size_t>(column) > row.texts.size()) continue;
    row.texts.insert(row.texts.begin() + column, std::string());
    if (!row.blanked.empty()) row.blanked.insert(row.blanked.begin() + column, false);
  }
  insertingColumn_ = true;
  insertColumn(column);
  insertingColumn_ = false;
  auto* header = new QTableWidgetItem(Q(title));
  header->setTextAlignment(ToQt(alignment));
  setHorizontalHeaderItem(column, header);
  setColumnWidth(column, width);
}

void ListView::appendColumn(const std::string& title, int width, ColumnAlignment alignment) {
  insertColumnAt(columnCount(), title, width, alignment);
}

void ListView::clearRows() {
  replaced_.clear();
  if (rows_.empty() && rowCount() == 0) return;
  rows_.clear();
  clearContents();
  syncRowCount();
}

int ListView::appendRow(const std::string& caption, int iconIndex) {
  StoredRow row;
  row.texts.assign(static_cast<size_t>(std::max(columnCount(), 1)), std::string());
  row.texts[0] = caption;
  row.iconIndex = iconIndex;
  rows_.push_back(std::move(row));
  syncRowCount();
  return static_cast<int>(rows_.size()) - 1;
}

void ListView::Normalise(ListRow& row) {
  if (row.texts.empty()) row.texts.emplace_back();
  // No blanked cell: no flags at all.
  if (std::find(row.blanked.begin(), row.blanked.end(), true) == row.blanked.end())
    row.blanked.clear();
  else
    row.blanked.resize(row.texts.size(), false);
}

void ListView::appendRows(std::vector<ListRow>&& rows) {
  rows_.reserve(rows_.size() + rows.size());
  for (ListRow& given : rows) {
    Normalise(given);
    rows_.push_back(std::move(given));
  }
  syncRowCount();
}

std::vector<ListRow> ListView::takeReplacedRows() {
  std::vector<ListRow> rows;
  rows.swap(replaced_);
  return rows;
}

void ListView::setRows(std::vector<ListRow>&& rows) {
  for (ListRow& row : rows) Normalise(row);
  rows_.swap(rows);
  // The rows replaced are kept for the next filling to write over, unless
  // they are many.
  constexpr size_t kKeptRows = 1000;
  if (rows.size() <= kKeptRows) replaced_.swap(rows);
  else replaced_.clear();
  // The table holds no items for the rows; the cells are drawn from the store.
  if (rowCount() == static_cast<int>(rows_.size())) {
    // As many rows as before (a refresh, the next page): no selection and no
    // current cell, as after a reset of the model, without one: a reset
    // lays the headers and the view out anew, though nothing of their
    // layout changed.
    if (QItemSelectionModel* selection = selectionModel()) selection->reset();
    currentCleared_ = true;
    viewport()->update();
    return;
  }
  currentCleared_ = false;
  // Emptying its contents only resets its model (selection, current cell),
  // and the row count follows the store.
  clearContents();
  syncRowCount();
}

void ListView::focusInEvent(QFocusEvent* event) {
  // A reset lets the keyboard's focus make the first cell current when none
  // is; rows set anew without one do the same here.
  if (currentCleared_ && !currentIndex().isValid() && event->reason() != Qt::MouseFocusReason &&
      selectionModel()) {
    const QModelIndex first = moveCursor(MoveNext, Qt::NoModifier);
    if (first.isValid()) selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
  }
  if (currentIndex().isValid()) currentCleared_ = false;
  QTableWidget::focusInEvent(event);
}

void ListView::setCell(int row, int column, const std::string& text) {
  StoredRow* stored = storedRow(row);
  if (!stored || column < 0 || column >= columnCount()) return;
  const auto c = static_cast<size_t>(column);
  if (c >= stored->texts.size()) {
    stored->texts.resize(c + 1);
    if (!stored->blanked.empty()) stored->blanked.resize(c + 1, false);
  }
  stored->texts[c] = text;
  if (c < stored->blanked.size()) stored->blanked[c] = false;
  viewport()->update(visualRect(model()->index(row, column)));
}

void ListView::blankCell(int row, int column) {
  StoredRow* stored = storedRow(row);
  if (!stored || column < 0 || static_cast<size_t>(column) >= stored->texts.size()) return;
  stored->blanked.resize(stored->texts.size(), false);
  stored->blanked[static_cast<size_t>(column)] = true;
  viewport()->update(visualRect(model()->index(row, column)));
}

std::string ListView::cellText(int row, int column) const {
  const StoredRow* stored = storedRow(row);
  if (!stored || column < 0 || static_cast<size_t>(column) >= stored->texts.size()) return {};
  const auto c = static_cast<size_t>(column);
  return stored->isBlanked(c) ? std::string() : stored->texts[c];
}

std::string ListView::trueValue(int row, int column) const {
  const StoredRow* stored = storedRow(row);
  if (!stored || column < 0 || static_cast<size_t>(column) >= stored->texts.size()) return {};
  return stored->texts[static_cast<size_t>(column)];
}

void ListView::setRowData(int row, long long data) {
  if (StoredRow* stored = storedRow(row)) stored->data = data;
}

long long ListView::rowData(int row) const {
  const StoredRow* stored = storedRow(row);
  return stored ? stored->data : 0;
}

int ListView::rowIconIndex(int row) const {
  const StoredRow* stored = storedRow(row);
  return stored ? stored->iconIndex : -1;
}

QIcon ListView::rowIcon(int row) const {
  const int index = rowIconIndex(row);
  if (index < 0 || index >= static_cast<int>(icons_.size())) return QIcon();
  return icons_[static_cast<size_t>(index)];
}

int ListView::selectedRow() const { return currentRow(); }

void ListView::setIconSet(const std::vector<QIcon>& icons) {
  const bool same = icons.size() == icons_.size() &&
                    std::equal(icons.begin(), icons.end(), icons_.begin(),
                               [](const QIcon& a, const QIcon& b) { return a.cacheKey() == b.cacheKey(); });
  if (same) return;  // attached again on every fill: nothing to redraw
  icons_ = icons;
  viewport()->update();
}

void ListView::useFont(const QString& family, int pointSize) {
  if (!askedFont_ || askedFont_->family() != family || askedFont_->pointSize() != pointSize)
    askedFont_.emplace(family, pointSize, QFont::Normal);
  if (font() != *askedFont_) setFont(*askedFont_);
}

QString ListView::columnWidthsText() const {
  QStringList parts;
  for (int c = 0; c < columnCount(); ++c) parts << QString::number(columnWidth(c));
  return parts.join(',');
}

void ListView::setColumnWidthsText(const QString& widths) {
  storedWidths_.clear();
  for (const QString& part : widths.split(',', Qt::SkipEmptyParts)) {
    bool ok = false;
    const int w = part.trimmed().toInt(&ok);
    storedWidths_.push_back(ok && w >= 0 ? w : -1);
  }
  applyStoredWidths(0, columnCount());
}

void ListView::applyStoredWidths(int fromColumn, int toColumn) {
  for (int c = fromColumn; c < toColumn && c < static_cast<int>(storedWidths_.size()); ++c)
    if (storedWidths_[static_cast<size_t>(c)] >= 0) setColumnWidth(c, storedWidths_[static_cast<size_t>(c)]);
}

const ListView::StoredRow* ListView::storedRow(int row) const {
  if (row < 0 || static_cast<size_t>(row) >= rows_.size()) return nullptr;
  return &rows_[static_cast<size_t>(row)];
}

ListView::StoredRow* ListView::storedRow(int row) {
  if (row < 0 || static_cast<size_t>(row) >= rows_.size()) return nullptr;
  return &rows_[static_cast<size_t>(row)];
}

void ListView::syncRowCount() {
  if (rowCount() != static_cast<int>(rows_.size())) setRowCount(static_cast<int>(rows_.size()));
}

// ---- the icon set ----

namespace {

QColor Hue(int index, int saturation = 170, int value = 210) {
  return QColor::fromHsv((index * 47) % 360, saturation, value);
}

void DrawDocument(QPainter& p, const QColor& accent) {
  QPainterPath sheet;
  sheet.moveTo(3.5, 1.5);
  sheet.lineTo(10.5, 1.5);
  sheet.lineTo(13.5, 4.5);
  sheet.lineTo(13.5, 14.5);
  sheet.lineTo(3.5, 14.5);
  sheet.closeSubpath();
  p.setPen(QPen(QColor(90, 90, 90), 1));
  p.setBrush(Qt::white);
  p.drawPath(sheet);
  p.drawLine(QPointF(10.5, 1.5), QPointF(10.5, 4.5));
  p.drawLine(QPointF(10.5, 4.5), QPointF(13.5, 4.5));
  p.setPen(QPen(accent, 1));
  for (int y = 7; y <= 12; y += 2) p.drawLine(5, y, 12, y);
}

void DrawCard(QPainter& p, const QColor& accent) {
  p.setPen(QPen(QColor(70, 70, 110), 1));
  p.setBrush(QColor(235, 240, 250));
  p.drawRoundedRect(QRectF(1.5, 3.5, 13, 10), 1.5, 1.5);
  p.setPen(Qt::NoPen);
  p.setBrush(accent);
  p.drawEllipse(QRectF(3, 5.5, 4, 4));
  p.drawRoundedRect(QRectF(2.5, 9.5, 5, 3), 1.5, 1.5);
  p.setPen(QPen(QColor(90, 90, 120), 1));
  p.drawLine(9, 7, 13, 7);
  p.drawLine(9, 10, 13, 10);
}

void DrawBell(QPainter& p, const QColor& accent) {
  QPainterPath bell;
  bell.moveTo(8, 2);
  bell.cubicTo(12.5, 2, 12, 7, 12.5, 10);
  bell.lineTo(14, 12);
  bell.lineTo(2, 12);
  bell.lineTo(3.5, 10);
  bell.cubicTo(4, 7, 3.5, 2, 8, 2);
  p.setPen(QPen(accent.darker(160), 1));
  p.setBrush(accent);
  p.drawPath(bell);
  p.setBrush(accent.darker(140));
  p.drawEllipse(QRectF(6.5, 12, 3, 3));
}

void DrawBadge(QPainter& p, int index) {
  const QColor fill = Hue(index);
  p.setPen(QPen(fill.darker(150), 1));
  p.setBrush(fill);
  switch (index % 4) {
    case 0:
      p.drawRoundedRect(QRectF(2.5, 2.5, 11, 11), 2, 2);
      break;
    case 1:
      p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
      break;
    case 2: {
      const QPointF diamond[] = {{8, 1.5}, {14.5, 8}, {8, 14.5}, {1.5, 8}};
      p.drawPolygon(diamond, 4);
      break;
    }
    default: {
      const QPointF triangle[] = {{8, 2}, {14.5, 14}, {1.5, 14}};
      p.drawPolygon(triangle, 3);
      break;
    }
  }
}

}  // namespace

QIcon ListIcon(int index) {
  if (index < 0 || index >= kListIconCount) return QIcon();
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  {
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, true);
    if (index == 0)
      DrawDocument(p, QColor(60, 110, 190));
    else if (index == 14)
      DrawCard(p, QColor(40, 140, 90));
    else if (index == 24)
      DrawBell(p, QColor(240, 180, 40));
    else
      DrawBadge(p, index);
  }
  return QIcon(pixmap);
}

const std::vector<QIcon>& ListIconSet() {
  // Drawn once per process; the set itself is handed to each list on every fill.
  static const std::vector<QIcon> icons = [] {
    std::vector<QIcon> set;
    for (int i = 0; i < kListIconCount; ++i) set.push_back(ListIcon(i));
    return set;
  }();
  return icons;
}

}  // namespace vx
