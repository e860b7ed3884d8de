/*
 * Parses the "|"-joined answers of the pickers and calls the picker modules through
 * CallModuleTextFunction. PickedId decides whether anything was chosen. SplitPickResult and
 * SplitObjectPickerResult then spread the number and name parts into controls or strings, with
 * SetControlText handling edit boxes, combo boxes and labels. The staff and bed handlers chain
 * PickObject into SplitPickResult.
 */
#include "inpatient/pickers.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <cmath>
#include <iostream>

#include "inpatient/form_names.h"
#include "inpatient/module_globals.h"
#include "platform/module/module_call.h"
#include "platform/os/program_folder.h"
#include "shared/number_text.h"

namespace vx {
namespace {

// Splits at every bar and keeps empty parts: "12|NK101|" gives "12", "NK101" and "", and "" gives
// a single empty part.
std::vector<std::string> SplitAtBars(const std::string& text) {
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  for (;;) {
    const std::string::size_type bar = text.find('|', start);
    parts.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return parts;
}

}  // namespace

long long PickedId(const std::string& result, std::vector<std::string>* parts) {
  // Refusals before any parsing: "0|||" and any text starting with 0 or - mean nothing was chosen,
  // so "05|x" gives 0 as well.
  if (result.empty() || result == "0|||" || result[0] == '0' || result[0] == '-') return 0;
  std::vector<std::string> split = SplitAtBars(result);
  const double number = std::trunc(TextToNumber(split[0]));
  // A cancelled picker answers with a blank or another text that is no ID:
  // it must not write into the fields either.
  if (!(number >= 1) || number > 9.0e18) return 0;
  if (parts) *parts = std::move(split);
  return static_cast<long long>(number);
}

long long SplitPickResult(const std::string& result, QWidget* numberTarget, QWidget* nameTarget) {
  std::vector<std::string> parts;
  const long long id = PickedId(result, &parts);
  if (id == 0) return 0;
  // The number target is set even when the result has no second part (to ""), while the name
  // target is left untouched when there is no third part.
  if (numberTarget) SetControlText(numberTarget, parts.size() >= 2 ? parts[1] : std::string());
  if (nameTarget && parts.size() >= 3) SetControlText(nameTarget, parts[2]);
  return id;
}

long long SplitObjectPickerResult(const std::string& result, std::string* number,
                                  std::string* name) {
  std::vector<std::string> parts;
  const long long id = PickedId(result, &parts);
  if (id == 0) return 0;
  if (number) *number = parts.size() >= 2 ? parts[1] : std::string();
  if (name && parts.size() >= 3) *name = parts[2];
  return id;
}

// A null control, or a widget that is none of the three types, is left as it is.
void SetControlText(QWidget* control, const std::string& text) {
  const QString value = QString::fromStdString(text);
  if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    // The same text again changes nothing (and costs a new text layout).
    if (edit->text() != value) edit->setText(value);
  } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
    // An editable combo takes the text directly; a fixed one selects the item with exactly that
    // text.
    if (combo->isEditable()) {
      combo->setEditText(value);
    } else {
      const int index = combo->findText(value);
      if (index >= 0) {
        combo->setCurrentIndex(index);
      } else {
        // A fixed list shows the text even when it is none of its items.
        combo->setEditable(true);
        combo->setEditText(value);
      }
    }
  } else if (auto* label = qobject_cast<QLabel*>(control)) {
    label->setText(value);
  }
}

std::string PickObject(DatabaseRef& db, const std::string& kind, const std::string& column,
                       const std::string& value) {
  std::string answer;
  // The picker receives the address of the caller's connection as a number.
  const int called =
      CallModuleTextFunction(ProgramFolder(), kObjectPickerLibrary, kObjectPickerFunction,
                             reinterpret_cast<intptr_t>(&db), kind, column, value, answer);
  // A failed call is only written to stderr; the caller gets whatever answer holds.
  if (called != 0) std::cerr << "pickobj: module call failed (" << called << ")" << std::endl;
  return answer;
}

std::string PickBusiness(intptr_t window, const std::string& formName) {
  std::string answer;
  const int called =
      CallModuleTextFunction(ProgramFolder(), kBusinessPickerLibrary, kBusinessPickerFunction,
                             window, ConnectionRefOfGlobals(), formName, "", answer);
  if (called != 0) std::cerr << "pickbiz: module call failed (" << called << ")" << std::endl;
  return answer;
}

void PickStaffInto(DatabaseRef& db, QWidget* staffField) {
  // Only the name part is used: the employee's name goes into staffField and the number part is
  // dropped.
  SplitPickResult(PickObject(db, "员工", "", ""), nullptr, staffField);
}

void PickBedInto(DatabaseRef& db, QWidget* numberField, QWidget* nameField, bool vacantOnly) {
  // The vacant filter passes the 状态 column and kBedVacant as the value beds must hold.
  const std::string result = vacantOnly ? PickObject(db, "病床", "状态", kBedVacant)
                                        : PickObject(db, "病床", "", "");
  SplitPickResult(result, numberField, nameField);
}

intptr_t WindowHandleOf(QWidget* window) {
  // winId() creates a native handle for the window if it has none yet.
  return window ? static_cast<intptr_t>(window->winId()) : 0;
}

}  // namespace vx
