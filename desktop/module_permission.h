#pragma once
// Whether a role may run a module, as the console's flow buttons ask it.
#include <string>

#include "platform/odbc/answer.h"

namespace vx {
struct DatabaseRef;

// The role "默认权限" may run every module, as the administrator may.
inline constexpr const char* kDefaultPermissionRole = "默认权限";

// The role is `role`, or when that is empty the role of `login`. The
// administrator and "默认权限" may run everything; any other role only the
// modules that system_soft_limit lists for it by 模块名称. Nothing is shown;
// unreachable when the database could not be reached.
Answer<bool> CheckModulePermission(DatabaseRef& db, const std::string& login,
                           const std::string& moduleName, const std::string& role);

}  // namespace vx
