#pragma once
// The report-style list every list of the system uses: design-time columns
// (title, width, alignment), rows with an icon, a caption in column 0 and an
// integer item data (the record's ID). Each cell keeps two texts: the one on
// screen and the true value. They differ only where a column the user may not
// see was blanked; code that writes or sums list rows reads the true value.
//
// A QTableView over a table model of the list's own rows. In a stored window
// it is the class "VxListView": its <column> entries give titles and
// alignments (the form loader reads them), and the string property
// "columnWidths" ("20,70,90,...", 0 hides a column) gives the widths.
//
// Read and write rows through the functions below. Rows set anew are a reset
// of the model (no row selected or current; the keyboard's focus then makes
// the first row current); a changed cell is a change of its data. The list
// is one stop of its window's Tab order: the arrow keys move within it. A
// list that has the keyboard and no current row (an empty one) has the
// style draw a focus frame inside its border. Fusion draws it only in a
// window where the keyboard has moved the focus (Tab, a shortcut) at least
// once: a list focused by a click before that shows none.
#include <QFont>
#include <QIcon>
#include <QString>
#include <QTableView>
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

class ListModel;

class ListView : public QTableView {
  Q_OBJECT
  Q_PROPERTY(QString columnWidths READ columnWidthsText WRITE setColumnWidthsText)

 public:
  explicit ListView(QWidget* parent = nullptr);
  ~ListView() override;

  // Columns.
  int columnCount() const;
  std::string columnTitle(int column) const;
  ColumnAlignment columnAlignment(int column) const;
  // The first column with this title, or -1.
  int columnByTitle(const std::string& title) const;
  // A new column at `column` (cells of the rows empty) `width` wide; a width
  // below 0 takes the stored width of that place ("columnWidths"), if any.
  void insertColumnAt(int column, const std::string& title, int width,
                      ColumnAlignment alignment = ColumnAlignment::Left);
  void appendColumn(const std::string& title, int width,
                    ColumnAlignment alignment = ColumnAlignment::Left);

  // Rows.
  int rowCount() const;
  void clearRows();
  // Appends a row with `caption` in column 0 and the icon of `iconIndex` from
  // the attached icon set (no icon when the set has none of that index).
  int appendRow(const std::string& caption, int iconIndex = 0);
  // Appends many rows at once.
  void appendRows(std::vector<ListRow>&& rows);
  // Replaces every row by `rows` in one step: no row stays selected or
  // current, and the row count follows.
  void setRows(std::vector<ListRow>&& rows);
  // Takes every row out, leaving the list empty, for a filling that writes
  // the next rows over them: their texts keep their memory.
  std::vector<ListRow> takeRows();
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
  int currentRow() const;
  int selectedRow() const { return currentRow(); }
  // Makes the cell current and selects its row; (-1, -1) leaves no row current.
  void setCurrentCell(int row, int column);

  // The image list of the rows' icons.
  void setIconSet(const std::vector<QIcon>& icons);
  const std::vector<QIcon>& iconSet() const;
  // The icon a row shows (null when the set has none of its index).
  QIcon rowIcon(int row) const;

  // Sets the font of `family` at `pointSize` (normal weight) unless the list
  // has it already. The font asked for last is kept: asking for it again at
  // every fill makes no font anew.
  void useFont(const QString& family, int pointSize);

  QString columnWidthsText() const;
  void setColumnWidthsText(const QString& widths);

 signals:
  // A row's cell activated (Enter, or a double click) or clicked.
  void cellActivated(int row, int column);
  void cellClicked(int row, int column);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void applyStoredWidths(int fromColumn, int toColumn);

  ListModel* model_;
  std::vector<int> storedWidths_;
  std::optional<QFont> askedFont_;
};

// The list's icon set: 16 by 16 pictures drawn by the program, indexes 0 to
// kListIconCount - 1 (0 a document, 14 an object card, 24 a reminder bell).
inline constexpr int kListIconCount = 32;
QIcon ListIcon(int index);
const std::vector<QIcon>& ListIconSet();

}  // namespace vx
