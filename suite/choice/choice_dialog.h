#pragma once
// The chooser the suite's pickers show: the rows of a query in a table, a
// box that narrows them to the rows holding its text, and 确定 / 取消.
// Enter or a double click on a row chooses it; Enter in the box chooses the
// only row left, or takes the keyboard to the rows left; Esc cancels. Its
// columns are as wide as their texts, and the chooser as wide as its columns
// within the screen (where they cannot all fit, the widest give way, so that
// every column shows); it comes up centred over the window that opened it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace vx::suite {

struct ChoiceRows {
  std::vector<std::string> titles;             // the columns shown
  std::vector<std::vector<std::string>> rows;  // one text per title
  // Columns that are never cut short while the others can give way (by
  // title); the first column, the one a user picks by, always is.
  std::vector<std::string> keptWhole;
};

// Shows the rows modally over `parent` (without one, over the window in use:
// the modal window on top, else the active one); the index of the chosen
// row, or nullopt when the user cancelled (or there was no row to choose).
std::optional<std::size_t> RunChoiceDialog(QWidget* parent, const std::string& title,
                                           const ChoiceRows& rows);

// The widths of columns whose texts want `wanted` pixels, within `room`:
// all as wanted when they fit; otherwise the columns marked in `whole` keep
// their widths and of the others every column wider than one cap takes the
// cap, the cap as large as the room allows (never below `narrowest`, so a
// column never vanishes). When even that does not fit, every column gives
// way alike.
std::vector<int> FitColumnWidths(const std::vector<int>& wanted, int room, int narrowest,
                                 const std::vector<bool>& whole = {});

// The caller's window from a module's window argument (nullptr for 0 or a
// handle of no window of this process).
QWidget* CallerWindow(intptr_t window);

}  // namespace vx::suite
