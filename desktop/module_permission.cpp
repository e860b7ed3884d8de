/*
 * Decides whether a role may run a module. The role is the given one or the login's stored one;
 * two roles always pass, and any other needs a row in system_soft_limit.
 */
#include "desktop/module_permission.h"

#include "shared/sql_operations.h"
#include "shared/sql_text.h"

namespace vx {

Answer<bool> CheckModulePermission(DatabaseRef& db, const std::string& login,
                                   const std::string& moduleName, const std::string& role) {
  const Answer<std::string> effective = role.empty() ? UserRole(db, login) : Answer<std::string>(role);
  if (effective.unreachable()) return Answer<bool>::Unreachable();
  if (effective.value() == kAdministratorRole || effective.value() == kDefaultPermissionRole) return true;
  // Only a result of exactly 1 counts as allowed.
  return RecordExists(db, "system_soft_limit",
                      "[角色策略]=" + Quote(effective.value()) + " and [模块名称]=" + Quote(moduleName))
      .map([](int exists) { return exists == 1; });
}

}  // namespace vx
