#pragma once
// The library's own object picker: the objects of a kind registered in
// system_dx whose searchable columns hold the typed text, first exactly and
// then as a part. One match (or none) is taken at once without the window
// ever showing; with several the user chooses. The answer is a pick result
// (inpatient/pickers.h): ID, 对象编号 and 对象名称 joined by "|", or a
// single blank when nothing was chosen.
#include <QObject>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/odbc/answer.h"
#include "platform/odbc/database_ref.h"

class QDialog;
class QLineEdit;
class QWidget;

namespace vx {

class ListView;

// The answer before anything is chosen.
inline constexpr const char* kNothingPickedYet = " ";
inline constexpr const char* kNoSuchBedText = "当前系统中没有此标识的病床，请手动选择填充病床信息！";

// Whether an object column is searched: not a date or time, and not a
// figure, key or bookkeeping column unless its name says it is the object's
// number or name (编号, 名称).
bool IsSearchableColumn(const std::string& column);

// The searchable columns of `kind` in the order system_dx_zd gives them.
// nullopt when a searchable column is no safe column name: the search is
// refused then.
Answer<std::optional<std::vector<std::string>>> SearchableColumns(DatabaseRef& db, const std::string& kind);

// The search over `table`: every column equal to `typed` (exact) or holding
// it as a part (partial; "%" and "_" in it match only themselves), rows
// distinct by number, name and ID, ordered by number. "" when the kind or the
// table is no safe name or there is no column to search.
std::string ObjectSearchStatement(const std::string& kind, const std::string& table,
                                  const std::vector<std::string>& columns,
                                  const std::string& typed, bool partial);

// The selected row's ID (0 without a selected row) and, for each column
// given, "|" and that cell's true value.
std::string SelectedRowText(const ListView& list, std::optional<int> columnA = std::nullopt,
                            std::optional<int> columnB = std::nullopt);

class ObjectPickerWindow : public QObject {
  Q_OBJECT

 public:
  // Loads the stored window hidden and runs its created handler for the
  // kind and typed text in objectPick (module globals): its own connection
  // (a failure ends the program), the search, and with at most one row the
  // result and the close.
  ObjectPickerWindow();
  ~ObjectPickerWindow() override;

  QDialog* window() const { return window_.get(); }
  ListView* list() const { return list_; }
  // True when creation already decided (at most one row).
  bool closedAtCreation() const { return closedAtCreation_; }
  // Shows the window modally until the user confirms or cancels.
  void exec();

  // 确定 and the activation of a row: takes the selected row and closes;
  // without a selected row nothing happens.
  void confirm();
  // 取消: closes; the result stays as it was.
  void cancel();

 private:
  std::unique_ptr<QDialog> window_;
  ListView* list_ = nullptr;
  // The window's own connection (its hidden 外部数据库).
  DatabaseRef database_;
  bool closedAtCreation_ = false;
};

// objectPick := (kind, typed text, " "), then the picker; the result when it
// has closed.
std::string OpenObjectPicker(const std::string& kind, const std::string& typedText);

// Enter in a bed-number field: the beds matching its text through the
// picker; the chosen bed's number into the field and its name into
// `nameField`, or kNoSuchBedText, an emptied field and the focus on it when
// there is none (or the picker was cancelled). An empty field does nothing.
void EnterBedNumber(QLineEdit* bedField, QWidget* nameField);

}  // namespace vx
