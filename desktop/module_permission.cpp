#include "desktop/module_permission.h"

#include "shared/sql_operations.h"
#include "shared/sql_text.h"

namespace vx {

bool CheckModulePermission(DatabaseRef& db, const std::string& login,
                           const std::string& moduleName, const std::string& role) {
  const std::string effective = role.empty() ? UserRole(db, login) : role;
  if (effective == kAdministratorRole || effective == kDefaultPermissionRole) return true;
  return RecordExists(db, "system_soft_limit",
                      "[角色策略]=" + Quote(effective) + " and [模块名称]=" + Quote(moduleName)) ==
         1;
}

}  // namespace vx
