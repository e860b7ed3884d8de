#pragma once
// The report-style list every list of the system uses: design-time columns
// (title, width, alignment), rows with an icon, a caption in column 0 and an
// integer item data (the record's ID). Each cell keeps two texts: the one on
// screen and the true value. They differ only where a column the user may not
// see was blanked; code that writes or sums list rows reads the true value.
//
// In a stored window it is the class "VxListView" (a QTableWidget): its
// <column> entries give titles and alignments, and the string property
// "columnWidths" ("20,70,90,...", 0 hides a column) gives the widths.
//
// Rows live in the list's own store and are drawn from it (the table holds
// no items for them), so filling a page costs only its texts. Read and write
// rows through the functions below, not through QTableWidget's items; the
// table's signals (cellActivated, currentCellChanged ...) and selection work
// as usual.
#include <QFont>
#include <QIcon>
#include <QString>
#include <QTableWidget>
#include <optional>
#include <string>
#include <vector>

namespace vx {

enum class ColumnAlignment { Left, Center, Right };

// One row as the loader builds it and the list keeps it: texts[0] is the
// caption of column 0; each text is the cell's true value.
struct ListRow {
  std::vector<std::string> texts;
  int iconIndex = 0;
  long long data = 0;
  std::vector<bool> blanked;  // cells shown empty (true value kept); none when empty
  bool isBlanked(size_t column) const { return column < blanked.size() && blanked[column]; }
};

class ListView : public QTableWidget {
  Q_OBJECT
  Q_PROPERTY(QString columnWidths READ columnWidthsText WRITE setColumnWidthsText)

 public:
  explicit ListView(QWidget* parent = nullptr);

  // Columns.
  std::string columnTitle(int column) const;
  ColumnAlignment columnAlignment(int column) const;
  // The first column with this title, or -1.
  int columnByTitle(const std::string& title) const;
  void insertColumnAt(int column, const std::string& title, int width,
                      ColumnAlignment alignment = ColumnAlignment::Left);
  void appendColumn(const std::string& title, int width,
                    ColumnAlignment alignment = ColumnAlignment::Left);

  // Rows.
  void clearRows();
  // Appends a row with `caption` in column 0 and the icon of `iconIndex` from
  // the attached icon set (no icon when the set has none of that index).
  int appendRow(const std::string& caption, int iconIndex = 0);
  // Appends many rows at once (one update of the table for all of them).
  void appendRows(std::vector<ListRow>&& rows);
  // Replaces every row by `rows` in one step: no row stays selected or
  // current, and the row count follows.
  void setRows(std::vector<ListRow>&& rows);
  // The rows replaced by the last setRows (up to a page's worth), as they
  // were, for the next filling to write over: their strings keep their
  // memory. Empty after the first call.
  std::vector<ListRow> takeReplacedRows();
  // Sets both the shown text and the true value.
  void setCell(int row, int column, const std::string& text);
  // Empties the cell on screen; its true value stays.
  void blankCell(int row, int column);
  std::string cellText(int row, int column) const;   // as shown
  std::string trueValue(int row, int column) const;  // as read from the record
  void setRowData(int row, long long data);
  long long rowData(int row) const;
  int rowIconIndex(int row) const;
  // The current row, or -1.
  int selectedRow() const;

  // The image list of the rows' icons.
  void setIconSet(const std::vector<QIcon>& icons);
  const std::vector<QIcon>& iconSet() const { return icons_; }
  // The icon a row shows (null when the set has none of its index).
  QIcon rowIcon(int row) const;

  // Sets the font of `family` at `pointSize` (normal weight) unless the list
  // has it already. The font asked for last is kept: asking for it again at
  // every fill makes no font anew.
  void useFont(const QString& family, int pointSize);

  QString columnWidthsText() const;
  void setColumnWidthsText(const QString& widths);

 protected:
  void focusInEvent(QFocusEvent* event) override;

 private:
  using StoredRow = ListRow;
  static void Normalise(ListRow& row);
  const StoredRow* storedRow(int row) const;
  StoredRow* storedRow(int row);
  void applyStoredWidths(int fromColumn, int toColumn);
  void syncRowCount();

  std::vector<StoredRow> rows_;
  std::vector<StoredRow> replaced_;
  std::vector<QIcon> icons_;
  std::vector<int> storedWidths_;
  std::optional<QFont> askedFont_;
  bool insertingColumn_ = false;
  // Rows set anew without a reset of the model, and no current cell chosen
  // since: the keyboard's first focus takes the first cell, as after a reset.
  bool currentCleared_ = false;

  friend class ListViewDelegate;
};

// The list's icon set: 16 by 16 pictures drawn by the program, indexes 0 to
// kListIconCount - 1 (0 a document, 14 an object card, 24 a reminder bell).
inline constexpr int kListIconCount = 32;
QIcon ListIcon(int index);
const std::vector<QIcon>& ListIconSet();

}  // namespace vx
