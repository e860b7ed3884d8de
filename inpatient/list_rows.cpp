/*
 * Helpers that rewrite a list view's rows: CopyListRows takes a snapshot of every row (true
 * values, icon, data, blanked cells), RemoveListRow and SortListRowsByDate edit that snapshot and
 * write it back with setRows, and the caption helpers find a column by its title.
 */
#include "inpatient/list_rows.h"

#include <algorithm>
#include <optional>

#include "shared/date_text.h"

namespace vx {

std::vector<ListRow> CopyListRows(const ListView& list) {
  std::vector<ListRow> rows;
  for (int r = 0; r < list.rowCount(); ++r) {
    ListRow copy;
    copy.data = list.rowData(r);
    copy.iconIndex = list.rowIconIndex(r);
    for (int c = 0; c < list.columnCount(); ++c) {
      copy.texts.push_back(list.trueValue(r, c));
      // A cell counts as blanked when its shown text is empty while its true value is not, e.g.
      // true "12" shown "" gives true; an empty true value is never blanked.
      copy.blanked.push_back(list.cellText(r, c).empty() && !copy.texts.back().empty());
    }
    rows.push_back(std::move(copy));
  }
  return rows;
}

void RemoveListRow(ListView& list, int row) {
  if (row < 0 || row >= list.rowCount()) return;
  std::vector<ListRow> rows = CopyListRows(list);
  // The bounds test above keeps this iterator inside the copy.
  rows.erase(rows.begin() + row);
  list.setRows(std::move(rows));
}

void SortListRowsByDate(ListView& list, const std::string& caption) {
  const int column = list.columnByTitle(caption);
  // A missing column or fewer than two rows leaves nothing to reorder.
  if (column < 0 || list.rowCount() < 2) return;
  struct Dated {
    std::optional<DateTime> date;
    ListRow row;
  };
  std::vector<Dated> rows;
  for (ListRow& row : CopyListRows(list)) {
    const std::optional<DateTime> date = ParseDateText(row.texts[static_cast<size_t>(column)]);
    rows.push_back({date, std::move(row)});
  }
  // Two readable dates compare as dates; a readable date goes before an unreadable one; two
  // unreadable ones compare equal, so stable_sort keeps their order. Example: "2026-3-10", "x",
  // "2026-2-1" become "2026-2-1", "2026-3-10", "x".
  std::stable_sort(rows.begin(), rows.end(), [](const Dated& a, const Dated& b) {
    if (a.date && b.date) return *a.date < *b.date;
    return a.date.has_value() && !b.date.has_value();
  });
  std::vector<ListRow> ordered;
  for (Dated& d : rows) ordered.push_back(std::move(d.row));
  list.setRows(std::move(ordered));
}

std::string CellByCaption(const ListView& list, int row, const std::string& caption) {
  const int column = list.columnByTitle(caption);
  return column < 0 ? std::string() : list.trueValue(row, column);
}

void SetCellByCaption(ListView& list, int row, const std::string& caption,
                      const std::string& text) {
  const int column = list.columnByTitle(caption);
  if (column >= 0) list.setCell(row, column, text);
}

}  // namespace vx
