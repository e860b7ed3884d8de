/*
 * Lets the user choose an object of a kind, such as a bed, from the typed text. OpenObjectPicker
 * writes the kind and text into Globals().objectPick and builds ObjectPickerWindow, whose
 * constructor reads the kind's searchable columns, searches first for an exact match and then for
 * a partial one, and fills the list. With at most one row the constructor writes the result itself
 * and exec shows nothing; otherwise exec shows the dialog modally and confirm writes the chosen
 * row. The result and the outage flag are read back from the globals, as EnterBedNumber does for
 * the bed field.
 */
#include "inpatient/object_picker_window.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <iostream>

#include "inpatient/field_binding.h"
#include "inpatient/module_globals.h"
#include "inpatient/pickers.h"
#include "platform/odbc/odbc_result.h"
#include "platform/ui/form_loader.h"
#include "platform/ui/list_view.h"
#include "platform/ui/window_frame.h"
#include "platform/ui/window_placement.h"
#include "shared/database_connection.h"
#include "shared/list_loader.h"
#include "shared/messages.h"
#include "shared/outage.h"
#include "shared/sql_operations.h"
#include "shared/sql_text.h"

namespace vx {
namespace {

// Parts of a column name that mark a figure, a key or a bookkeeping column.
constexpr const char* kUnsearchedWords[] = {
    "数",   "价",   "额",   "入",   "出",   "值",   "率",   "税",   "重",     "利",
    "龄",   "ID",   "应收", "实收", "应付", "实付", "成本", "费用", "序号",   "索引",
    "长度", "宽度", "借方", "贷方", "列宽", "顺序", "流水", "节点", "积分",   "批次",
    "其他", "年龄", "工资", "附件", "凭证号", "父项目", "会计年", "会计期间"};

bool Contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

}  // namespace

// The order of tests decides mixed names: "出院日期" is excluded by the date test first, while "入院编号"
// is searchable because 编号 is tested before the word 入.
bool IsSearchableColumn(const std::string& column) {
  if (Contains(column, "日期") || Contains(column, "时间")) return false;
  if (Contains(column, "编号") || Contains(column, "名称")) return true;
  for (const char* word : kUnsearchedWords)
    if (Contains(column, word)) return false;
  return true;
}

// Three outcomes: unreachable on an outage; an empty optional, which drops the whole search, when
// a searchable name fails IsSafeIdentifier; otherwise the searchable columns in ID order, possibly
// none. A result that stops being ok ends the loop with the columns read so far.
Answer<std::optional<std::vector<std::string>>> SearchableColumns(DatabaseRef& db, const std::string& kind) {
  using Columns = std::optional<std::vector<std::string>>;
  std::vector<std::string> columns;
  QueryResult result = RunQuery(
      db, "select [字段名称] from system_dx_zd where [对象名称]=" + Quote(kind) + " order by [ID]");
  if (result.unreachable()) return Answer<Columns>::Unreachable();
  for (; result.ok() && !result.atEnd(); result.moveNext()) {
    const std::string column = result.text("字段名称");
    if (!IsSearchableColumn(column)) continue;
    if (!IsSafeIdentifier(column)) {
      std::cerr << "object picker: a searchable column of " << kind << " is no column name"
                << std::endl;
      return Columns();
    }
    columns.push_back(column);
  }
  return Columns(columns);
}

// Returns "" when there are no columns or a name fails IsSafeIdentifier, and the caller stops
// searching on "". Each column is compared with the same value joined by "or": an exact match, or
// with partial a like match on the escaped text wrapped in "%" plus the escape clause. The kind's
// 编号 and 名称 columns come back renamed 对象编号 and 对象名称.
std::string ObjectSearchStatement(const std::string& kind, const std::string& table,
                                  const std::vector<std::string>& columns,
                                  const std::string& typed, bool partial) {
  if (columns.empty() || !IsSafeIdentifier(kind) || !IsSafeIdentifier(table)) return "";
  const std::string value =
      partial ? Quote("%" + EscapeLike(typed) + "%") + kLikeEscapeClause : Quote(typed);
  std::string condition;
  for (const std::string& column : columns) {
    if (!IsSafeIdentifier(column)) return "";
    if (!condition.empty()) condition += " or ";
    condition += "[" + column + "]" + (partial ? " like " : "=") + value;
  }
  const std::string number = "[" + kind + "编号]";
  const std::string name = "[" + kind + "名称]";
  return "select distinct " + number + " as [对象编号]," + name + " as [对象名称],[ID] from " +
         table + " where " + condition + " group by " + number + "," + name + ",[ID] order by " +
         number;
}

// Builds "data|A|B": a column not given adds no piece and no separator, a negative one adds an
// empty piece. Example: no valid selection with both columns given gives "0||".
std::string SelectedRowText(const ListView& list, std::optional<int> columnA,
                            std::optional<int> columnB) {
  const int row = list.selectedRow();
  const bool valid = row >= 0 && row < list.rowCount();
  std::string text = std::to_string(valid ? list.rowData(row) : 0);
  for (const std::optional<int>& column : {columnA, columnB}) {
    if (!column) continue;
    text += "|";
    if (valid && *column >= 0) text += list.trueValue(row, *column);
  }
  return text;
}

ObjectPickerWindow::ObjectPickerWindow() {
  std::string error;
  QWidget* form = LoadForm("ObjectPickerWindow", nullptr, &error);
  // qobject_cast gives null for a form that is no QDialog; the form is then deleted here, since
  // window_ does not own it.
  window_.reset(qobject_cast<QDialog*>(form));
  if (!window_) {
    delete form;
    std::cerr << "ObjectPickerWindow: " << error << std::endl;
    return;
  }
  QDialog* w = window_.get();
  BindWindowFrame(w);
  list_ = FindComponentAs<ListView>(w, "框");
  if (auto* ok = FindComponentAs<QPushButton>(w, "按钮1"))
    connect(ok, &QPushButton::clicked, this, &ObjectPickerWindow::confirm);
  if (auto* cancelButton = FindComponentAs<QPushButton>(w, "按钮2"))
    connect(cancelButton, &QPushButton::clicked, this, &ObjectPickerWindow::cancel);
  if (list_) connect(list_, &ListView::cellActivated, this, [this](int, int) { confirm(); });

  if (ConnectDatabase(database_) != 1) EndForFailedConnection();
  const ObjectPickState& pick = Globals().objectPick;
  const QString title = QString::fromStdString("选择" + pick.kind);
  w->setWindowTitle(title);
  if (auto* label = FindComponentAs<QLabel>(w, kFrameTitleName)) label->setText(title);
  if (!list_) return;

  // Objects the database could not be reached for are none to choose from:
  // the picker closes, and its caller says so.
  StepReads reads;
  const std::string table = reads.take(ObjectDataTable(database_, pick.kind), "");
  const std::optional<std::vector<std::string>> columns =
      reads.take(SearchableColumns(database_, pick.kind), std::nullopt);
  PrepareListView(*list_);
  // The partial search runs only when the exact one found no rows; an outage, no usable columns or
  // an empty statement ends both.
  for (bool partial : {false, true}) {
    if (list_->rowCount() > 0 || !columns || reads.unreachable()) break;
    std::string statement = ObjectSearchStatement(pick.kind, table, *columns, pick.typedText,
                                                  partial);
    if (statement.empty()) break;
    reads.note(FillListFromQuery(database_, *list_, statement, 14));
  }
  // Written back so the caller can tell an outage from an empty search.
  Globals().objectPick.unreachable = reads.unreachable();
  if (list_->rowCount() > 0) {
    // Selecting the first row gives SelectedRowText and confirm a row to read.
    list_->setCurrentCell(0, 1);
    list_->scrollTo(list_->model()->index(0, 1));
  }
  // With one row the result is that row; with none it is the "0" text of no selection.
  // closedAtCreation_ makes exec return without showing the window.
  if (list_->rowCount() <= 1) {
    Globals().objectPick.result =
        SelectedRowText(*list_, GridColumnByCaption(*list_, "对象编号"),
                        GridColumnByCaption(*list_, "对象名称"));
    closedAtCreation_ = true;
    return;
  }
  list_->setFocus();
  LayoutWindowFrame(w);
}

ObjectPickerWindow::~ObjectPickerWindow() = default;

void ObjectPickerWindow::exec() {
  if (!window_ || closedAtCreation_) return;
  // Over the window whose field opened it (the window in use).
  if (QWidget* over = WindowInUse(); over != window_.get()) CentreOver(window_.get(), over);
  window_->setModal(true);
  window_->exec();
}

// Without a valid selected row the dialog stays open; the same path serves 按钮1 and an activated
// cell.
void ObjectPickerWindow::confirm() {
  if (!list_ || !window_) return;
  const int row = list_->selectedRow();
  if (row < 0 || row >= list_->rowCount()) return;
  Globals().objectPick.result = SelectedRowText(*list_, GridColumnByCaption(*list_, "对象编号"),
                                                GridColumnByCaption(*list_, "对象名称"));
  window_->accept();
}

void ObjectPickerWindow::cancel() {
  if (window_) window_->reject();
}

std::string OpenObjectPicker(const std::string& kind, const std::string& typedText) {
  ObjectPickState& pick = Globals().objectPick;
  // Set first, so a cancelled or unloaded picker returns this value rather than the result of an
  // earlier pick.
  pick.result = kNothingPickedYet;
  pick.kind = kind;
  pick.typedText = typedText;
  pick.unreachable = false;
  {
    // The inner block destroys the picker, with its window, before the result is read.
    ObjectPickerWindow picker;
    picker.exec();
  }
  return Globals().objectPick.result;
}

void EnterBedNumber(QLineEdit* bedField, QWidget* nameField) {
  // An empty bed field opens no picker.
  if (!bedField || bedField->text().isEmpty()) return;
  const std::string result = OpenObjectPicker("病床", bedField->text().toStdString());
  std::string number;
  std::string name;
  SplitObjectPickerResult(result, &number, &name);
  // Beds the database could not be reached for are not "no such bed": the
  // typed number stays.
  if (Globals().objectPick.unreachable) return TellDatabaseUnreachable();
  // An empty number means the search found no bed: the typed text is cleared and the field takes
  // the focus again.
  if (number.empty()) {
    ShowMessage(kNoSuchBedText, 0);
    bedField->clear();
    bedField->setFocus();
    return;
  }
  bedField->setText(QString::fromStdString(number));
  SetControlText(nameField, name);
}

}  // namespace vx
