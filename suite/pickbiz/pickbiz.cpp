// The business picker of the suite. 选择业务 lists the stored documents of a
// form (the table setup_biaodan.库 names for it), newest first, and lets the
// user choose one. The document's number is the column setup_biaodan.索引
// names, or else the form name + "号". The answer is "ID|number", or "" when
// the user cancels or the documents cannot be listed. It works on the
// caller's connection (the connection reference) or, without a usable one,
// on a connection of its own from lib/Connect.dat. The text stays valid
// until the next call; the caller copies it at once.
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/odbc/database_ref.h"
#include "platform/odbc/odbc_result.h"
#include "shared/database_connection.h"
#include "shared/outage.h"
#include "shared/qt_message_port.h"
#include "shared/sql_operations.h"
#include "shared/sql_text.h"
#include "suite/choice/choice_dialog.h"

namespace {

std::string g_answer;

// The newest documents are enough to choose from.
constexpr const char* kShownDocuments = "500";

std::string Pick(vx::DatabaseRef& db, intptr_t window, const std::string& form) {
  const vx::Answer<std::string> tableRead = vx::SelectFieldByKey(db, "setup_biaodan", "库", "表单名称", form);
  const vx::Answer<std::string> columnRead = vx::SelectFieldByKey(db, "setup_biaodan", "索引", "表单名称", form);
  // Nothing to choose from what could not be read.
  if (tableRead.unreachable() || columnRead.unreachable()) {
    vx::TellDatabaseUnreachable();
    return "";
  }
  const std::string table = tableRead.value();
  std::string numberColumn = columnRead.value();
  if (numberColumn.empty()) numberColumn = form + "号";
  if (!vx::IsSafeIdentifier(table) || !vx::IsSafeIdentifier(numberColumn)) {
    std::fprintf(stderr, "pickbiz: the form has no document table\n");
    return "";
  }
  vx::QueryResult result = vx::RunQuery(
      db, "select * from " + table + " order by [ID] desc limit " + kShownDocuments);
  if (result.unreachable()) {
    vx::TellDatabaseUnreachable();
    return "";
  }
  const int idField = result.columnIndex("ID");
  const int numberField = result.columnIndex(numberColumn);
  if (!result.ok() || idField < 0 || numberField < 0) {
    std::fprintf(stderr, "pickbiz: the documents cannot be read\n");
    return "";
  }
  // The number first, then every other column but the key.
  vx::suite::ChoiceRows rows;
  std::vector<int> shown = {numberField};
  for (int c = 0; c < static_cast<int>(result.columns().size()); ++c)
    if (c != idField && c != numberField) shown.push_back(c);
  for (int c : shown) rows.titles.push_back(result.columns()[static_cast<std::size_t>(c)]);
  // The number and the patient's name show whole, whatever else gives way.
  rows.keptWhole = {"病人姓名"};
  std::vector<std::string> ids;
  for (; !result.atEnd(); result.moveNext()) {
    ids.push_back(result.text(static_cast<std::size_t>(idField)));
    std::vector<std::string> cells;
    for (int c : shown) cells.push_back(result.text(static_cast<std::size_t>(c)));
    rows.rows.push_back(std::move(cells));
  }
  const std::optional<std::size_t> chosen =
      vx::suite::RunChoiceDialog(vx::suite::CallerWindow(window), "选择" + form, rows);
  if (!chosen) return "";
  return ids[*chosen] + "|" + rows.rows[*chosen][0];
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const char* 选择业务(intptr_t window,
                                                                      const char* connectionRef,
                                                                      const char* form,
                                                                      const char* /*arg4*/) {
  vx::InstallQtMessagePort();
  g_answer.clear();
  vx::DatabaseRef own;
  vx::DatabaseRef* db = vx::CallerOrOwnDatabase(connectionRef, own, "pickbiz");
  if (!db) return g_answer.c_str();
  g_answer = Pick(*db, window, form ? form : "");
  return g_answer.c_str();
}
