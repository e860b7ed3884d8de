#pragma once
// Controls bound to table columns by their tags, and list views bound to
// detail tables by their column captions.
//
// A data-bound tag (the dynamic property "tag") is six digits and a column
// name: "401003病人姓名" is the third edit box of its window, bound to the
// column 病人姓名. The first three digits are the field kind: 401 edit box,
// 501 combo box, 601 date box. 401001 is always the document's own number.
#include <optional>
#include <string>

#include "platform/odbc/database_ref.h"
#include "platform/odbc/odbc_result.h"

class QWidget;

namespace vx {

class ListView;

enum class FieldKind { Text = 401, Choice = 501, Date = 601 };

// The six-digit code at the start of a data-bound tag, or nullopt.
std::optional<int> TagCode(const std::string& tag);
// The kind of a code (its first three digits), or nullopt for other codes.
std::optional<FieldKind> FieldKindOfCode(int code);
// The column a control's tag binds: the tag with the first occurrence of the
// code's decimal text removed ("" when the tag holds no column).
std::string BoundColumn(const std::string& tag, int code);

// The record with this ID of `table` (all its columns); no row when there is
// none, a failed result when `table` is no safe name or the read fails.
QueryResult ReadRecord(DatabaseRef& db, const std::string& table, long long id);

// Each loads the record with this ID of `table` (one query) into the
// window's controls of its kind whose codes lie from `firstCode` to
// `lastCode`, each from the column its tag names. A missing record leaves
// each of those controls with its kind's empty value. Edit boxes take the
// text; combo boxes show the text even when it is none of their items; date
// boxes read it as a date and time (an unreadable text leaves them empty).
// False, the controls left as they were, when the database could not be
// reached.
bool LoadRecordToEdits(QWidget* window, DatabaseRef& db, const std::string& table, long long id,
                       int firstCode, int lastCode);
bool LoadRecordToCombos(QWidget* window, DatabaseRef& db, const std::string& table, long long id,
                        int firstCode, int lastCode);
bool LoadRecordToDates(QWidget* window, DatabaseRef& db, const std::string& table, long long id,
                       int firstCode, int lastCode);
// The same from a record already read (its current row), so that what the
// controls show and what a caller keeps of the row come from one read. The
// caller has asked whether the read reached the database.
void FillRecordToEdits(QWidget* window, const QueryResult& record, int firstCode, int lastCode);
void FillRecordToCombos(QWidget* window, const QueryResult& record, int firstCode, int lastCode);
void FillRecordToDates(QWidget* window, const QueryResult& record, int firstCode, int lastCode);

// Sets a date control from a date text; a text that is no date empties a
// date box and leaves a date-time edit as it is.
void SetDateControlText(QWidget* control, const std::string& text);

// The text a bound control holds, by kind ("" for a control of no kind).
std::string BoundControlText(const QWidget* control);

// Replaces the detail rows of one document (key column = key value) in
// `table` by the rows of `list`: every column but the first ("*") is a
// column of the table named by its caption; each row is inserted with its
// non-empty cells (their true values, also where a hidden column blanked
// them on screen) and the key. An empty table, or a caption or key column
// that is no safe column name, shows "错误的标记！" and writes nothing.
// A failed delete or insert (logged, and an insert also shown, by the SQL
// operations) stops it: the rows after it are not written. True when every
// row was written, so that a save can stop on false.
bool SaveGridRows(DatabaseRef& db, const ListView& list, const std::string& keyColumn,
                  const std::string& keyValue, const std::string& table);

// The index of the first column with this caption, -1 when there is none.
int GridColumnByCaption(const ListView& list, const std::string& caption);
// The sum over every row of the column's true values read as numbers.
double GridColumnSum(const ListView& list, int column);

}  // namespace vx
