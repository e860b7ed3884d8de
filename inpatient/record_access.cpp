/*
 * Builds and runs the small queries shared by the business windows: form tables from
 * setup_biaodan, the first field of a statement, column sums and the terminal of a login. Each
 * table or column name spliced into a statement is checked with IsSafeIdentifier first, and an
 * unsafe one gives an empty text or 0 instead of a query. An unreachable database is passed on as
 * Answer::Unreachable, while a failed or empty query gives "" or 0.
 */
#include "inpatient/record_access.h"

#include "platform/odbc/odbc_result.h"
#include "shared/local_files.h"
#include "shared/number_text.h"
#include "shared/sql_operations.h"
#include "shared/sql_text.h"

namespace vx {
namespace {

// Table names come from configuration rows; one that could carry anything but
// a name into a statement is treated as no table at all.
std::string SafeTableName(const std::string& name) {
  return IsSafeIdentifier(name) ? name : std::string();
}

// Each comma-separated part is trimmed of spaces and must be a safe identifier; an empty or
// all-space part, as in "a,,b", a trailing comma or an empty list, makes the whole list unsafe.
bool IsSafeTableList(const std::string& list) {
  size_t start = 0;
  while (true) {
    const size_t comma = list.find(',', start);
    std::string name = list.substr(start, comma == std::string::npos ? std::string::npos
                                                                      : comma - start);
    const size_t first = name.find_first_not_of(' ');
    const size_t last = name.find_last_not_of(' ');
    if (first == std::string::npos || !IsSafeIdentifier(name.substr(first, last - first + 1)))
      return false;
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

}  // namespace

Answer<std::string> FormTable(DatabaseRef& db, const std::string& formName) {
  return SelectFieldByKey(db, "setup_biaodan", "库", "表单名称", formName).map(SafeTableName);
}

Answer<std::string> FormDetailTable(DatabaseRef& db, const std::string& formName) {
  return SelectFieldByKey(db, "setup_biaodan", "表", "表单名称", formName).map(SafeTableName);
}

Answer<std::string> QueryFirstField(DatabaseRef& db, const std::string& statement,
                                    const std::string& field) {
  QueryResult result = RunQuery(db, statement, 1);
  if (result.unreachable()) return Answer<std::string>::Unreachable();
  // A failed statement and one with no rows both give "", the same as a row whose field is empty.
  if (!result.ok() || result.atEnd()) return std::string();
  return result.text(field);
}

Answer<std::string> SelectRowsWhere(DatabaseRef& db, const std::string& table,
                                    const std::string& tableList, const std::string& field,
                                    const std::string& condition) {
  if (!IsSafeIdentifier(table) || !IsSafeTableList(tableList)) return std::string();
  // Only table and tableList are checked here; the condition goes into the statement as given, so
  // any values in it must already be quoted.
  return QueryFirstField(
      db, "select " + table + ".* from " + tableList + " where " + condition + ";", field);
}

Answer<double> SumColumn(DatabaseRef& db, const std::string& table, const std::string& column,
                         const std::optional<std::string>& condition) {
  if (!IsSafeIdentifier(table) || !IsSafeIdentifier(column)) return 0.0;
  // The column is bracketed and the table spliced bare, which is why both must pass
  // IsSafeIdentifier above.
  std::string statement = "select sum([" + column + "]) from " + table;
  if (condition) statement += " where " + *condition;
  QueryResult result = RunQuery(db, statement, 1);
  if (result.unreachable()) return Answer<double>::Unreachable();
  if (!result.ok() || result.atEnd()) return 0.0;
  return TextToNumber(result.text(size_t{0}));
}

Answer<std::string> TerminalNumberOfLogin(DatabaseRef& db, const std::string& login) {
  const Answer<std::string> table = ObjectDataTable(db, "机台");
  if (table.unreachable()) return table;
  const std::string& t = table.value();
  // The object table's name is checked here because the _grd name and both sides of the join are
  // built from it.
  if (!IsSafeIdentifier(t)) return std::string();
  // The detail table is the object table's name with _grd appended: for a table T it is T_grd.
  const std::string g = t + "_grd";
  // The join on 机台编号 keeps only detail rows whose terminal also exists in the object table; the
  // login is quoted with Quote.
  return QueryFirstField(db,
                         "select " + g + ".[机台编号] from " + g + " ," + t + " where " + g +
                             ".[机台编号]=" + t + ".[机台编号] and " + g + ".[帐号]=" +
                             Quote(login),
                         "机台编号");
}

Answer<std::string> TerminalNumberOfUser(DatabaseRef& db) {
  // The login is whatever ReadUserInfoFile returns; an empty login is still queried.
  return TerminalNumberOfLogin(db, ReadUserInfoFile());
}

}  // namespace vx
