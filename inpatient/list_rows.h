#pragma once
// Rows of a list view as the windows rearrange them: removing a row,
// putting rows in date order or changing their icons writes the rows again,
// each with its icon, its data and the cells a hidden column blanked on
// screen. Cells are found by their column's caption.
#include <string>
#include <vector>

#include "platform/ui/list_view.h"

namespace vx {

// The rows as they stand (true values, icon, data, blanked cells).
std::vector<ListRow> CopyListRows(const ListView& list);
// Removes one row (an index outside the rows removes nothing).
void RemoveListRow(ListView& list, int row);
// Dates are stored as texts without leading zeros ("2026-3-10"), which an
// engine orders as texts: the rows are put in the order of the dates in the
// column `caption`, equal dates in the order they had, unreadable dates last.
void SortListRowsByDate(ListView& list, const std::string& caption);

// The true value of the row's cell in the column `caption` ("" without one).
std::string CellByCaption(const ListView& list, int row, const std::string& caption);
// Sets that cell (nothing without that column).
void SetCellByCaption(ListView& list, int row, const std::string& caption,
                      const std::string& text);

}  // namespace vx
