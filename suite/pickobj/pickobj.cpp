// The object picker of the suite. 选择对象 lists the objects of a kind (the
// table that system_dx names for it: ID, kind + "编号", kind + "名称"),
// only those whose `column` equals `value` when a column is given, and lets
// the user choose one. The answer is "ID|number|name", or "" when the user
// cancels or the objects cannot be listed. It works on the caller's
// connection, whose address arrives as the first argument, or without one on
// a connection of its own from lib/Connect.dat. The text stays valid until
// the next call; the caller copies it at once.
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

std::string Pick(vx::DatabaseRef& db, const std::string& kind, const std::string& column,
                 const std::string& value) {
  const vx::Answer<std::string> tableRead = vx::ObjectDataTable(db, kind);
  // Nothing to choose from what could not be read.
  if (tableRead.unreachable()) {
    vx::TellDatabaseUnreachable();
    return "";
  }
  const std::string& table = tableRead.value();
  if (!vx::IsSafeIdentifier(kind) || !vx::IsSafeIdentifier(table) ||
      (!column.empty() && !vx::IsSafeIdentifier(column))) {
    std::fprintf(stderr, "pickobj: no object table for this kind\n");
    return "";
  }
  const std::string number = "[" + kind + "编号]";
  const std::string name = "[" + kind + "名称]";
  std::string sql = "select [ID]," + number + "," + name + " from " + table;
  if (!column.empty()) sql += " where [" + column + "]=" + vx::Quote(value);
  sql += " order by " + number;
  vx::QueryResult result = vx::RunQuery(db, sql);
  if (result.unreachable()) {
    vx::TellDatabaseUnreachable();
    return "";
  }
  if (!result.ok()) {
    std::fprintf(stderr, "pickobj: the objects cannot be read\n");
    return "";
  }
  vx::suite::ChoiceRows rows;
  rows.titles = {kind + "编号", kind + "名称"};
  std::vector<std::string> ids;
  for (; !result.atEnd(); result.moveNext()) {
    ids.push_back(result.text(std::size_t{0}));
    rows.rows.push_back({result.text(std::size_t{1}), result.text(std::size_t{2})});
  }
  const std::optional<std::size_t> chosen =
      vx::suite::RunChoiceDialog(nullptr, "选择" + kind, rows);
  if (!chosen) return "";
  return ids[*chosen] + "|" + rows.rows[*chosen][0] + "|" + rows.rows[*chosen][1];
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const char* 选择对象(intptr_t databaseRef,
                                                                      const char* kind,
                                                                      const char* column,
                                                                      const char* value) {
  vx::InstallQtMessagePort();
  g_answer.clear();
  vx::DatabaseRef own;
  vx::DatabaseRef* db =
      vx::CallerOrOwnDatabase(std::to_string(databaseRef).c_str(), own, "pickobj");
  if (!db) return g_answer.c_str();
  g_answer = Pick(*db, kind ? kind : "", column ? column : "", value ? value : "");
  return g_answer.c_str();
}
