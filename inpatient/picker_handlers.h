#pragma once
// The small handlers that the business windows share: the "…" buttons beside
// staff and bed fields, the "+" buttons beside dictionary lists, Enter in
// 住院号 (the window's patient lookup) and Enter in a bed-number field (the
// library's object picker). A window binds all of its members with one call
// once its stored window is loaded; the table says which controls each
// window has.
#include <functional>
#include <string>
#include <vector>

#include "platform/odbc/database_ref.h"

class QWidget;

namespace vx {

enum class PickerFamily {
  Staff,             // "…": the chosen employee's name into field1
  Bed,               // "…": any bed's number and name into field1, field2
  VacantBed,         // "…": a vacant bed's number and name into field1, field2
  DictionaryEditor,  // "+": edits the list kind `kind` of combo box field1
  PatientEnter,      // Enter in the edit box `control`: the window's lookup
  BedEnter,          // Enter in the bed field `control`: name into field1
};

struct PickerHandler {
  const char* windowClass;
  PickerFamily family;
  const char* control;     // the button, or the edit box of an Enter handler
  const char* field1;
  const char* field2;      // "" when the family has none
  const char* kind;        // the list kind of a dictionary editor, else ""
};

// Every member of every family, by window.
const std::vector<PickerHandler>& PickerHandlers();

// Binds the members of `windowClass` on the loaded `window`: `db` is the
// window's connection (it must outlive the window); `patientLookup` runs with
// the text of 住院号 when Enter is pressed there (an empty text included).
// Returns how many members were bound; a member whose controls the window
// lacks is skipped.
int BindPickerHandlers(QWidget* window, const std::string& windowClass, DatabaseRef& db,
                       std::function<void(const std::string&)> patientLookup = {});

// Runs `action` when Enter (key code 13, on the main keys or the keypad) is
// pressed in `edit`; the key then goes no further (it would press the
// window's default button). Other keys go on to the box.
void OnEnterKey(QWidget* edit, std::function<void()> action);

}  // namespace vx
