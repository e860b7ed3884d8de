/*
 * Thin wrappers for the main window's start-up database steps, each running on the connection the
 * caller passes through the shared connect, query and list-filling helpers.
 */
#include "desktop/shell_database.h"

#include "platform/ui/form_loader.h"
#include "platform/ui/list_view.h"
#include "shared/database_connection.h"
#include "shared/list_loader.h"
#include "shared/sql_operations.h"

namespace vx {

// Only the result 1 counts as an open connection, and any other code gives false.
bool ConnectMainDatabase(DatabaseRef& db) { return ConnectDatabase(db) == 1; }

Answer<std::string> SystemInfoItem(DatabaseRef& db, const std::string& item) {
  return SelectFieldByKey(db, "system_info", "项目值", "项目", item);
}

bool FillReminderList(DatabaseRef& db, QWidget* window, const std::string& statement) {
  auto* list = FindComponentAs<ListView>(window, "提醒_超级框");
  // A window without 提醒_超级框 is not an error: nothing is filled and true comes back.
  if (!list) return true;
  std::string sql = statement;
  return !FillListFromQuery(db, *list, sql, 24).unreachable();
}

}  // namespace vx
