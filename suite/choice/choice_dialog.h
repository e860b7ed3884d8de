#pragma once
// The chooser the suite's pickers show: the rows of a query in a table, a
// box that narrows them to the rows holding its text, and 确定 / 取消.
// Enter or a double click on a row chooses it; Enter in the box chooses the
// only row left, or takes the keyboard to the rows left; Esc cancels.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace vx::suite {

struct ChoiceRows {
  std::vector<std::string> titles;             // the columns shown
  std::vector<std::vector<std::string>> rows;  // one text per title
};

// Shows the rows modally over `parent`; the index of the chosen row, or
// nullopt when the user cancelled (or there was no row to choose).
std::optional<std::size_t> RunChoiceDialog(QWidget* parent, const std::string& title,
                                           const ChoiceRows& rows);

// The caller's window from a module's window argument (nullptr for 0 or a
// handle of no window of this process).
QWidget* CallerWindow(intptr_t window);

}  // namespace vx::suite
