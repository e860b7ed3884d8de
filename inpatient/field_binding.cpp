/*
 * Moves values between database rows and a window's tagged controls and list views. Loading reads
 * one record by ID and then, for each code in a range, finds the control whose tag starts with
 * that code and checks that its Qt class fits the kind. It then strips the code from the tag to
 * get the column and sets the control from that column's text. BoundControlText reads a control
 * back as text, and SaveGridRows replaces a document's detail rows by deleting them and inserting
 * the list view's rows. Table and column names go through IsSafeIdentifier before they are spliced
 * into SQL text.
 */
#include "inpatient/field_binding.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "platform/odbc/odbc_result.h"
#include "platform/ui/date_box.h"
#include "platform/ui/form_loader.h"
#include "platform/ui/list_view.h"
#include "shared/date_text.h"
#include "shared/messages.h"
#include "shared/number_text.h"
#include "shared/sql_operations.h"
#include "shared/sql_text.h"

namespace vx {
namespace {

// Any of the three Qt text classes counts as the Text kind, and SetEditText and BoundControlText
// test the same three.
bool IsEditBox(const QWidget* w) {
  return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
         qobject_cast<const QTextEdit*>(w);
}

void SetEditText(QWidget* w, const std::string& text) {
  const QString q = QString::fromStdString(text);
  if (auto* line = qobject_cast<QLineEdit*>(w))
    line->setText(q);
  else if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
    plain->setPlainText(q);
  else if (auto* rich = qobject_cast<QTextEdit*>(w))
    rich->setPlainText(q);
}

void SetComboText(QComboBox* combo, const std::string& text) {
  const QString q = QString::fromStdString(text);
  const int index = combo->findText(q, Qt::MatchExactly);
  // An editable box never takes the index path, even for a matching item: it always gets the text
  // as its edit text.
  if (index >= 0 && !combo->isEditable()) {
    combo->setCurrentIndex(index);
    return;
  }
  // A stored text that is none of the items is still shown as stored: the
  // box takes it as its edit text instead of changing its items.
  if (!combo->isEditable()) combo->setEditable(true);
  combo->setEditText(q);
}


bool IsOfKind(const QWidget* w, FieldKind kind) {
  switch (kind) {
    case FieldKind::Text: return IsEditBox(w);
    case FieldKind::Choice: return qobject_cast<const QComboBox*>(w) != nullptr;
    case FieldKind::Date: return qobject_cast<const QDateTimeEdit*>(w) != nullptr;
  }
  // Reached only for a kind value outside the enum, such as one made by a cast.
  return false;
}

void Fill(QWidget* w, FieldKind kind, const std::string& text) {
  switch (kind) {
    case FieldKind::Text: SetEditText(w, text); break;
    case FieldKind::Choice: SetComboText(qobject_cast<QComboBox*>(w), text); break;
    case FieldKind::Date: SetDateControlText(w, text); break;
  }
}

void FillRecord(QWidget* window, const QueryResult& record, int firstCode, int lastCode,
                FieldKind kind) {
  if (!window) return;
  // Both ends are inclusive: 401001 to 401010 tries ten codes, and a code with no control is
  // skipped.
  for (int code = firstCode; code <= lastCode; ++code) {
    const std::string prefix = std::to_string(code);
    QWidget* control = FindComponentByTagPrefix(window, prefix);
    // The windows pass only ranges of their own kind; another control is left alone.
    if (!control || !IsOfKind(control, kind)) continue;
    const std::string column = BoundColumn(ComponentTagText(control), code);
    // A tag holding only its code binds no column, and its control is set to empty text.
    Fill(control, kind, column.empty() ? std::string() : record.text(column));
  }
}

}  // namespace

void SetDateControlText(QWidget* w, const std::string& text) {
  const std::optional<DateTime> dt = ParseDateText(text);
  // A DateBox is tested first so that an unreadable text clears it; a plain QDateTimeEdit has no
  // empty value here and keeps what it held.
  if (auto* box = qobject_cast<DateBox*>(w)) {
    box->setValue(dt ? DateTimeToQt(*dt) : QDateTime());
  } else if (auto* edit = qobject_cast<QDateTimeEdit*>(w)) {
    if (dt) edit->setDateTime(DateTimeToQt(*dt));
  }
}

std::optional<int> TagCode(const std::string& tag) {
  // For "401003病人姓名" the six digits give 401003. A tag shorter than six characters, or with a
  // non-digit among its first six, gives nullopt.
  if (tag.size() < 6) return std::nullopt;
  int code = 0;
  for (int i = 0; i < 6; ++i) {
    if (tag[i] < '0' || tag[i] > '9') return std::nullopt;
    code = code * 10 + (tag[i] - '0');
  }
  return code;
}

std::optional<FieldKind> FieldKindOfCode(int code) {
  // Integer division keeps the first three digits: 401003/1000 = 401 is Text and 501012 is Choice,
  // while 402000 gives nullopt.
  switch (code / 1000) {
    case 401: return FieldKind::Text;
    case 501: return FieldKind::Choice;
    case 601: return FieldKind::Date;
  }
  return std::nullopt;
}

std::string BoundColumn(const std::string& tag, int code) {
  const std::string digits = std::to_string(code);
  std::string column = tag;
  // The code's text is removed wherever it first occurs, not only at the start: "401003病人姓名" with
  // 401003 gives "病人姓名".
  const size_t at = column.find(digits);
  if (at != std::string::npos) column.erase(at, digits.size());
  return column;
}

QueryResult ReadRecord(DatabaseRef& db, const std::string& table, long long id) {
  // The table name is spliced into the SQL, so it must pass the check; the ID is a number and
  // needs no quoting.
  if (!IsSafeIdentifier(table)) return QueryResult();
  return RunQuery(db, "select * from " + table + " where [ID]=" + std::to_string(id) + ";", 1);
}

namespace {

bool LoadRecord(QWidget* window, DatabaseRef& db, const std::string& table, long long id, int firstCode,
                int lastCode, FieldKind kind) {
  const QueryResult record = ReadRecord(db, table, id);
  // Only an unreachable database stops the fill, so a read that found no row still reaches
  // FillRecord.
  if (record.unreachable()) return false;
  FillRecord(window, record, firstCode, lastCode, kind);
  return true;
}

}  // namespace

bool LoadRecordToEdits(QWidget* window, DatabaseRef& db, const std::string& table, long long id,
                       int firstCode, int lastCode) {
  return LoadRecord(window, db, table, id, firstCode, lastCode, FieldKind::Text);
}

bool LoadRecordToCombos(QWidget* window, DatabaseRef& db, const std::string& table, long long id,
                        int firstCode, int lastCode) {
  return LoadRecord(window, db, table, id, firstCode, lastCode, FieldKind::Choice);
}

bool LoadRecordToDates(QWidget* window, DatabaseRef& db, const std::string& table, long long id,
                       int firstCode, int lastCode) {
  return LoadRecord(window, db, table, id, firstCode, lastCode, FieldKind::Date);
}

void FillRecordToEdits(QWidget* window, const QueryResult& record, int firstCode, int lastCode) {
  FillRecord(window, record, firstCode, lastCode, FieldKind::Text);
}

void FillRecordToCombos(QWidget* window, const QueryResult& record, int firstCode, int lastCode) {
  FillRecord(window, record, firstCode, lastCode, FieldKind::Choice);
}

void FillRecordToDates(QWidget* window, const QueryResult& record, int firstCode, int lastCode) {
  FillRecord(window, record, firstCode, lastCode, FieldKind::Date);
}

std::string BoundControlText(const QWidget* control) {
  if (auto* line = qobject_cast<const QLineEdit*>(control)) return line->text().toStdString();
  if (auto* plain = qobject_cast<const QPlainTextEdit*>(control))
    return plain->toPlainText().toStdString();
  if (auto* rich = qobject_cast<const QTextEdit*>(control))
    return rich->toPlainText().toStdString();
  if (auto* combo = qobject_cast<const QComboBox*>(control))
    return combo->currentText().toStdString();
  if (auto* box = qobject_cast<const DateBox*>(control)) {
    const QDateTime value = box->value();
    // An empty DateBox reads back as "", matching how SetDateControlText empties it.
    return value.isValid() ? DateTimeText(DateTimeFromQt(value)) : std::string();
  }
  if (auto* edit = qobject_cast<const QDateTimeEdit*>(control))
    return DateTimeText(DateTimeFromQt(edit->dateTime()));
  return "";
}

bool SaveGridRows(DatabaseRef& db, const ListView& list, const std::string& keyColumn,
                  const std::string& keyValue, const std::string& table) {
  // Every name is checked before any write, so one bad caption leaves the table untouched; column
  // 0 is never a table column.
  bool safe = IsSafeIdentifier(table) && IsSafeIdentifier(keyColumn);
  for (int c = 1; safe && c < list.columnCount(); ++c)
    safe = IsSafeIdentifier(list.columnTitle(c));
  if (!safe) {
    ShowMessage("错误的标记！", 0);
    return false;
  }
  // All old rows of the document go first; if that delete fails, nothing is inserted.
  if (!DeleteRecords(db, table, "[" + keyColumn + "]=" + Quote(keyValue))) return false;
  for (int row = 0; row < list.rowCount(); ++row) {
    std::string columns, values;
    for (int c = 1; c < list.columnCount(); ++c) {
      const std::string value = list.trueValue(row, c);
      // An empty cell is left out of the insert. With captions X, Y and Z and cells "A", "" and
      // "3", the insert names [X], [Z] and the key column, with their quoted values.
      if (value.empty()) continue;
      columns += "[" + list.columnTitle(c) + "],";
      values += Quote(value) + ",";
    }
    columns += "[" + keyColumn + "]";
    values += Quote(keyValue);
    // The document's rows are incomplete after a failed insert; writing the
    // rest would only hide that from the save that called.
    if (!InsertRecord(db, table, "(" + columns + ") values (" + values + ")")) return false;
  }
  return true;
}

int GridColumnByCaption(const ListView& list, const std::string& caption) {
  return list.columnByTitle(caption);
}

double GridColumnSum(const ListView& list, int column) {
  double sum = 0;
  // Every row counts, using trueValue, so a cell blanked on screen by a hidden column still adds
  // its stored value.
  for (int row = 0; row < list.rowCount(); ++row) sum += TextToNumber(list.trueValue(row, column));
  return sum;
}

}  // namespace vx
