#pragma once
// The answers of the suite's pickers and the calls that get them.
//
// A pick result is the chosen record's ID, its number and (for objects) its
// name joined by "|": "12|NK101|内科101床". Nothing was chosen when the text
// is empty, is "0|||", or begins with "0" or "-"; an ID that does not read
// as a positive whole number counts as nothing chosen as well.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/odbc/database_ref.h"

class QWidget;

namespace vx {

// The suite's modules as the library names them (each loads the ".so" of
// the same stem from the program folder).
inline constexpr const char* kObjectPickerLibrary = "pickobj.dll";
inline constexpr const char* kObjectPickerFunction = "选择对象";
inline constexpr const char* kBusinessPickerLibrary = "pickbiz.dll";
inline constexpr const char* kBusinessPickerFunction = "选择业务";
inline constexpr const char* kDictionaryEditorLibrary = "callset.dll";
inline constexpr const char* kDictionaryEditorFunction = "调用设置";

// The chosen ID, or 0 when nothing was chosen; `parts` (when given) receives
// the result split at every "|" when something was chosen.
long long PickedId(const std::string& result, std::vector<std::string>* parts = nullptr);

// Splits a pick result into up to two controls: part 2 (the number) into
// `numberTarget`, part 3 (the name) into `nameTarget`, each when given and
// present. The number target is emptied first, so that a result without a
// number never leaves the previous document's number beside the new ID.
// Returns the ID; when nothing was chosen it returns 0 and touches nothing.
long long SplitPickResult(const std::string& result, QWidget* numberTarget = nullptr,
                          QWidget* nameTarget = nullptr);

// The same into two texts (the object picker window's result).
long long SplitObjectPickerResult(const std::string& result, std::string* number = nullptr,
                                  std::string* name = nullptr);

// Puts a text into an edit box, a combo box (its shown text) or a label.
void SetControlText(QWidget* control, const std::string& text);

// 选择对象 of pickobj: the user chooses an object of `kind` (only those whose
// `column` equals `value` when a column is given) on the connection `db`.
// "" when the module cannot be called.
std::string PickObject(DatabaseRef& db, const std::string& kind, const std::string& column = "",
                       const std::string& value = "");

// 选择业务 of pickbiz: the user chooses a stored document of `formName`; the
// picker works on the connection the library was handed (its connection
// reference). "" when the module cannot be called.
std::string PickBusiness(intptr_t window, const std::string& formName);

// The handler families of the "…" buttons beside staff and bed fields.
// Staff: the chosen employee's name into `staffField`.
void PickStaffInto(DatabaseRef& db, QWidget* staffField);
// Bed: the chosen bed's number and name; `vacantOnly` offers only beds whose
// 状态 is 空置状态.
void PickBedInto(DatabaseRef& db, QWidget* numberField, QWidget* nameField, bool vacantOnly);

// The platform handle of a window as modules receive it (0 for none).
intptr_t WindowHandleOf(QWidget* window);

}  // namespace vx
