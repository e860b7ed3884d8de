/*
 * Keeps the rows, columns and icon set of one report list in a table model, and puts a QTableView
 * in front of it that reads and writes those rows only through the model's accessors. Every change
 * goes through a model reset, a row or column insert, or a dataChanged signal, so the view redraws
 * just what changed. Rows are normalised when they come in: each has at least one text, and its
 * blank marks are either absent or one per text. Column widths come from a comma-separated text
 * kept in storedWidths_; they are applied to the columns that exist now and to columns inserted
 * later at the same place. The icons are small pictures drawn in code, and the whole set is drawn
 * once per process.
 */
#include "platform/ui/list_view.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyleOption>
#include <algorithm>
#include <iterator>

namespace vx {

namespace {

// Left breaks out to the shared return, so left alignment and any value outside the three cases
// both give left, vertically centred.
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

// The alignment as the model hands it to the views: a plain int, which the
// views read as well as a Qt::Alignment. A Qt::Alignment in a QVariant would
// enter its type, defined in whichever library holds this code, in Qt's
// process-wide type registry; a module library is unloaded after each call,
// and the registry would then point into memory that is gone.
QVariant AlignmentData(ColumnAlignment alignment) { return QVariant(static_cast<int>(ToQt(alignment))); }

// The explicit length keeps any byte after an embedded NUL, which a plain C-string conversion
// would drop.
QString Q(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// A row as the list keeps it: at least the caption and, where blank marks
// are given, one for every cell.
inline void Normalise(ListRow& row) {
  // An empty row gets one empty caption, so column 0 always has a text. Blank marks of the wrong
  // count are padded with false or cut short: 3 texts with 5 marks keeps the first 3 marks.
  if (row.texts.empty()) row.texts.emplace_back();
  if (!row.blanked.empty() && row.blanked.size() != row.texts.size()) row.blanked.resize(row.texts.size(), false);
}

}  // namespace

// The rows, columns and icons of one list; the view shows what it answers.
class ListModel : public QAbstractTableModel {
 public:
  // Only the title and alignment live here; widths belong to the view's horizontal header.
  struct Column {
    std::string title;
    ColumnAlignment alignment = ColumnAlignment::Left;
  };

  using QAbstractTableModel::QAbstractTableModel;

  // The model is a flat table: a valid parent has no children.
  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
  }

  // A row may have fewer texts than there are columns. Cells past its texts, and blanked cells,
  // show nothing. An out-of-range row index gives an empty QVariant for every role.
  QVariant data(const QModelIndex& index, int role) const override {
    const ListRow* row = this->row(index.row());
    if (!row) return {};
    const auto column = static_cast<size_t>(index.column());
    switch (role) {
      case Qt::DisplayRole:
        if (column < row->texts.size() && !row->isBlanked(column)) return Q(row->texts[column]);
        return {};
      case Qt::DecorationRole:
        if (column == 0) {
          const QIcon icon = rowIcon(index.row());
          if (!icon.isNull()) return icon;
        }
        return {};
      case Qt::TextAlignmentRole:
        return AlignmentData(alignment(index.column()));
      default:
        return {};
    }
  }

  // Only the horizontal header is answered; the vertical header is hidden by the view.
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    if (role == Qt::DisplayRole) return Q(columns_[static_cast<size_t>(section)].title);
    if (role == Qt::TextAlignmentRole) return AlignmentData(alignment(section));
    return {};
  }

  // Cells can be selected but never edited, matching NoEditTriggers in the view.
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
  }

  const Column* column(int column) const {
    return column >= 0 && column < columnCount() ? &columns_[static_cast<size_t>(column)] : nullptr;
  }
  ColumnAlignment alignment(int column) const {
    const Column* c = this->column(column);
    return c ? c->alignment : ColumnAlignment::Left;
  }

  // `at` must be in 0..columnCount; ListView clamps it before calling. Each row long enough gets
  // an empty text at `at`, so its later cells move right with their columns. For example, row
  // {a,b,c} with at=1 becomes {a,"",b,c}. A row shorter than `at` is left as it is.
  void insertColumnAt(int at, Column column) {
    beginInsertColumns({}, at, at);
    columns_.insert(columns_.begin() + at, std::move(column));
    for (ListRow& row : rows_) {
      if (static_cast<size_t>(at) > row.texts.size()) continue;
      row.texts.insert(row.texts.begin() + at, std::string());
      if (!row.blanked.empty()) row.blanked.insert(row.blanked.begin() + at, false);
    }
    endInsertColumns();
  }

  // Rows are normalised before the reset, so the view never reads a row that is not yet
  // normalised. The reset also clears selection and the current index.
  void setRows(std::vector<ListRow>&& rows) {
    for (ListRow& r : rows) Normalise(r);
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
  }
  // The swap hands the stored vectors out without copying their strings. An empty list skips the
  // reset, so no signals are sent.
  std::vector<ListRow> takeRows() {
    std::vector<ListRow> rows;
    if (rows_.empty()) return rows;
    beginResetModel();
    rows.swap(rows_);
    endResetModel();
    return rows;
  }
  // With 5 rows already present, appending 3 announces rows 5 to 7. An empty list adopts the
  // incoming vector whole, keeping its buffer.
  void appendRows(std::vector<ListRow>&& rows) {
    if (rows.empty()) return;
    for (ListRow& r : rows) Normalise(r);
    const int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    if (rows_.empty()) {
      rows_ = std::move(rows);
    } else {
      rows_.reserve(rows_.size() + rows.size());
      std::move(rows.begin(), rows.end(), std::back_inserter(rows_));
    }
    endInsertRows();
  }

  const ListRow* row(int row) const {
    return row >= 0 && static_cast<size_t>(row) < rows_.size() ? &rows_[static_cast<size_t>(row)] : nullptr;
  }
  // ListView edits a row in place through this pointer, then calls cellChanged so the view
  // redraws.
  ListRow* row(int row) {
    return row >= 0 && static_cast<size_t>(row) < rows_.size() ? &rows_[static_cast<size_t>(row)] : nullptr;
  }
  void cellChanged(int row, int column) {
    const QModelIndex i = index(row, column);
    emit dataChanged(i, i, {Qt::DisplayRole});
  }

  // Announces new icons for column 0 of every row, the only column that shows one.
  void setIcons(const std::vector<QIcon>& icons) {
    icons_ = icons;
    if (!rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole});
  }
  const std::vector<QIcon>& icons() const { return icons_; }
  // A negative index, or one past the set, gives a null icon, and data() then returns no
  // decoration.
  QIcon rowIcon(int row) const {
    const ListRow* r = this->row(row);
    if (!r || r->iconIndex < 0 || r->iconIndex >= static_cast<int>(icons_.size())) return QIcon();
    return icons_[static_cast<size_t>(r->iconIndex)];
  }

 private:
  std::vector<Column> columns_;
  std::vector<ListRow> rows_;
  std::vector<QIcon> icons_;
};

// The model has the view as its parent, so it is destroyed with the view.
ListView::ListView(QWidget* parent) : QTableView(parent), model_(new ListModel(this)) {
  setModel(model_);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Tab leaves the list for the next field instead of moving between cells.
  setTabKeyNavigation(false);
  setShowGrid(false);
  setWordWrap(false);
  setIconSize(QSize(16, 16));
  verticalHeader()->hide();
  // Fixed row heights: rows are never measured one by one while a page is filled.
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(18);
  // A minimum of 0 lets a stored width of 0 hide a column completely.
  horizontalHeader()->setMinimumSectionSize(0);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setStretchLastSection(false);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Activation (Enter or double click) and clicks are re-sent as plain row and column numbers.
  connect(this, &QAbstractItemView::activated, this,
          [this](const QModelIndex& index) { emit cellActivated(index.row(), index.column()); });
  connect(this, &QAbstractItemView::clicked, this,
          [this](const QModelIndex& index) { emit cellClicked(index.row(), index.column()); });
}

ListView::~ListView() = default;

void ListView::paintEvent(QPaintEvent* event) {
  QTableView::paintEvent(event);
  // A current row shows the focus itself; without one (an empty list) the
  // area of the rows does, the way the style frames a focused control.
  if (!hasFocus() || currentIndex().isValid()) return;
  // The rows are drawn on the viewport, so the frame is painted there too, inset by 1 pixel.
  QPainter painter(viewport());
  QStyleOptionFocusRect option;
  option.initFrom(this);
  option.rect = viewport()->rect().adjusted(1, 1, -1, -1);
  option.backgroundColor = palette().color(QPalette::Base);
  style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

int ListView::columnCount() const { return model_->columnCount(); }

std::string ListView::columnTitle(int column) const {
  const ListModel::Column* c = model_->column(column);
  return c ? c->title : std::string();
}

ColumnAlignment ListView::columnAlignment(int column) const { return model_->alignment(column); }

// Linear scan; when titles repeat, the lowest column wins.
int ListView::columnByTitle(const std::string& title) const {
  for (int c = 0; c < columnCount(); ++c)
    if (columnTitle(c) == title) return c;
  return -1;
}

void ListView::insertColumnAt(int column, const std::string& title, int width,
                              ColumnAlignment alignment) {
  // Clamping turns any position into a valid one: with 3 columns, 7 becomes 3 (append) and -2
  // becomes 0. A width still below 0 after the stored-width lookup leaves the header's default.
  column = std::clamp(column, 0, columnCount());
  if (width < 0 && static_cast<size_t>(column) < storedWidths_.size()) width = storedWidths_[static_cast<size_t>(column)];
  model_->insertColumnAt(column, {title, alignment});
  if (width >= 0) setColumnWidth(column, width);
}

void ListView::appendColumn(const std::string& title, int width, ColumnAlignment alignment) {
  insertColumnAt(columnCount(), title, width, alignment);
}

int ListView::rowCount() const { return model_->rowCount(); }

void ListView::clearRows() {
  // An empty list skips the reset, so its signals are not sent for nothing.
  if (rowCount() > 0) model_->setRows({});
}

int ListView::appendRow(const std::string& caption, int iconIndex) {
  ListRow row;
  // The texts are sized to the column count, and to at least one, so the caption has a slot even
  // before any column exists.
  row.texts.assign(static_cast<size_t>(std::max(columnCount(), 1)), std::string());
  row.texts[0] = caption;
  row.iconIndex = iconIndex;
  std::vector<ListRow> one;
  one.push_back(std::move(row));
  model_->appendRows(std::move(one));
  return rowCount() - 1;
}

void ListView::appendRows(std::vector<ListRow>&& rows) { model_->appendRows(std::move(rows)); }

void ListView::setRows(std::vector<ListRow>&& rows) { model_->setRows(std::move(rows)); }

std::vector<ListRow> ListView::takeRows() { return model_->takeRows(); }

// The column must exist in the list. A row shorter than that column is first padded with empty
// texts, and writing a cell clears its blank mark.
void ListView::setCell(int row, int column, const std::string& text) {
  ListRow* stored = model_->row(row);
  if (!stored || column < 0 || column >= columnCount()) return;
  const auto c = static_cast<size_t>(column);
  if (c >= stored->texts.size()) {
    stored->texts.resize(c + 1);
    if (!stored->blanked.empty()) stored->blanked.resize(c + 1, false);
  }
  stored->texts[c] = text;
  if (c < stored->blanked.size()) stored->blanked[c] = false;
  model_->cellChanged(row, column);
}

// Unlike setCell, the column must be within the row's texts. The blank marks are created, sized to
// the texts, on first use.
void ListView::blankCell(int row, int column) {
  ListRow* stored = model_->row(row);
  if (!stored || column < 0 || static_cast<size_t>(column) >= stored->texts.size()) return;
  stored->blanked.resize(stored->texts.size(), false);
  stored->blanked[static_cast<size_t>(column)] = true;
  model_->cellChanged(row, column);
}

std::string ListView::cellText(int row, int column) const {
  const ListRow* stored = model_->row(row);
  if (!stored || column < 0 || static_cast<size_t>(column) >= stored->texts.size()) return {};
  const auto c = static_cast<size_t>(column);
  return stored->isBlanked(c) ? std::string() : stored->texts[c];
}

std::string ListView::trueValue(int row, int column) const {
  const ListRow* stored = model_->row(row);
  if (!stored || column < 0 || static_cast<size_t>(column) >= stored->texts.size()) return {};
  return stored->texts[static_cast<size_t>(column)];
}

// Rows out of range are ignored here. The readers below return 0 for the data and -1 for the icon
// index.
void ListView::setRowData(int row, long long data) {
  if (ListRow* stored = model_->row(row)) stored->data = data;
}

long long ListView::rowData(int row) const {
  const ListRow* stored = model_->row(row);
  return stored ? stored->data : 0;
}

int ListView::rowIconIndex(int row) const {
  const ListRow* stored = model_->row(row);
  return stored ? stored->iconIndex : -1;
}

QIcon ListView::rowIcon(int row) const { return model_->rowIcon(row); }

// With no current index the row is -1.
int ListView::currentRow() const { return currentIndex().row(); }

// (-1, -1) makes an invalid index, which clears the current cell.
void ListView::setCurrentCell(int row, int column) { setCurrentIndex(model_->index(row, column)); }

// Icons are compared by cacheKey, so copies of the same icons attached again give no redraw.
void ListView::setIconSet(const std::vector<QIcon>& icons) {
  const std::vector<QIcon>& now = model_->icons();
  const bool same = icons.size() == now.size() &&
                    std::equal(icons.begin(), icons.end(), now.begin(),
                               [](const QIcon& a, const QIcon& b) { return a.cacheKey() == b.cacheKey(); });
  if (!same) model_->setIcons(icons);  // attached again on every fill: nothing to redraw then
}

const std::vector<QIcon>& ListView::iconSet() const { return model_->icons(); }

void ListView::useFont(const QString& family, int pointSize) {
  // A new QFont is made only when the family or size changes. setFont is skipped when the font
  // already matches, which avoids a relayout.
  if (!askedFont_ || askedFont_->family() != family || askedFont_->pointSize() != pointSize)
    askedFont_.emplace(family, pointSize, QFont::Normal);
  if (font() != *askedFont_) setFont(*askedFont_);
}

// Widths come from the header as it is now, for example "20,70,90".
QString ListView::columnWidthsText() const {
  QStringList parts;
  for (int c = 0; c < columnCount(); ++c) parts << QString::number(columnWidth(c));
  return parts.join(',');
}

void ListView::setColumnWidthsText(const QString& widths) {
  storedWidths_.clear();
  // Empty parts are skipped, so "20,,90" gives two entries. Text that is not a number, or a
  // negative number, keeps its place as -1: "20,x,-5" gives 20,-1,-1.
  for (const QString& part : widths.split(',', Qt::SkipEmptyParts)) {
    bool ok = false;
    const int w = part.trimmed().toInt(&ok);
    storedWidths_.push_back(ok && w >= 0 ? w : -1);
  }
  applyStoredWidths(0, columnCount());
}

void ListView::applyStoredWidths(int fromColumn, int toColumn) {
  // Stops at whichever is smaller, toColumn or the number of stored widths; entries of -1 leave
  // the column as it is.
  for (int c = fromColumn; c < toColumn && c < static_cast<int>(storedWidths_.size()); ++c)
    if (storedWidths_[static_cast<size_t>(c)] >= 0) setColumnWidth(c, storedWidths_[static_cast<size_t>(c)]);
}

// ---- the icon set ----

namespace {

// The hue moves 47 degrees per index, wrapping at 360: index 3 gives 141.
QColor Hue(int index, int saturation = 170, int value = 210) {
  return QColor::fromHsv((index * 47) % 360, saturation, value);
}

// Coordinates end in .5 so 1-pixel antialiased lines fall on pixel centres. Two lines draw the
// folded corner, and the accent lines sit at y 7, 9 and 11.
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

// The shape cycles with index % 4 through square, circle, diamond and triangle; index 5 is a
// circle of hue 235.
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

// Indexes outside 0..kListIconCount-1 give a null icon. 0, 14 and 24 have their own pictures and
// every other index gets a badge. The painter's inner scope ends its painting before the pixmap
// becomes an icon.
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

// The static is built on the first call; C++ makes that initialisation run once even if threads
// call at the same time.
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
