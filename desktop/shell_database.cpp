#include "desktop/shell_database.h"

#include "shared/database_connection.h"
#include "shared/sql_operations.h"

namespace vx {

bool ConnectMainDatabase(DatabaseRef& db) { return ConnectDatabase(db) == 1; }

std::string SystemInfoItem(DatabaseRef& db, const std::string& item) {
  return SelectFieldByKey(db, "system_info", "项目值", "项目", item);
}

void FillReminderList(DatabaseRef& /*db*/, QWidget* /*window*/, const std::string& /*statement*/) {}

}  // namespace vx
