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

std::string FormTable(DatabaseRef& db, const std::string& formName) {
  return SafeTableName(SelectFieldByKey(db, "setup_biaodan", "库", "表单名称", formName));
}

std::string FormDetailTable(DatabaseRef& db, const std::string& formName) {
  return SafeTableName(SelectFieldByKey(db, "setup_biaodan", "表", "表单名称", formName));
}

std::string QueryFirstField(DatabaseRef& db, const std::string& statement,
                            const std::string& field) {
  QueryResult result = RunQuery(db, statement, 1);
  if (!result.ok() || result.atEnd()) return "";
  return result.text(field);
}

std::string SelectRowsWhere(DatabaseRef& db, const std::string& table,
                            const std::string& tableList, const std::string& field,
                            const std::string& condition) {
  if (!IsSafeIdentifier(table) || !IsSafeTableList(tableList)) return "";
  return QueryFirstField(
      db, "select " + table + ".* from " + tableList + " where " + condition + ";", field);
}

double SumColumn(DatabaseRef& db, const std::string& table, const std::string& column,
                 const std::optional<std::string>& condition) {
  if (!IsSafeIdentifier(table) || !IsSafeIdentifier(column)) return 0;
  std::string statement = "select sum([" + column + "]) from " + table;
  if (condition) statement += " where " + *condition;
  QueryResult result = RunQuery(db, statement, 1);
  if (!result.ok() || result.atEnd()) return 0;
  return TextToNumber(result.text(size_t{0}));
}

std::string TerminalNumberOfLogin(DatabaseRef& db, const std::string& login) {
  const std::string t = ObjectDataTable(db, "机台");
  if (!IsSafeIdentifier(t)) return "";
  const std::string g = t + "_grd";
  return QueryFirstField(db,
                         "select " + g + ".[机台编号] from " + g + " ," + t + " where " + g +
                             ".[机台编号]=" + t + ".[机台编号] and " + g + ".[帐号]=" +
                             Quote(login),
                         "机台编号");
}

std::string TerminalNumberOfUser(DatabaseRef& db) {
  return TerminalNumberOfLogin(db, ReadUserInfoFile());
}

}  // namespace vx
