#pragma once
// Launching the modules named by the registry table system_vextora: look the
// module up, load its library from the program folder, call its function with
// the four module arguments, unload the library. Every failure is silent.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/module/module_call.h"
#include "platform/odbc/answer.h"
#include "platform/odbc/database_ref.h"

namespace vx {

// The number in an identity card text, fraction cut off (0 for no number):
// identity cards are stored as texts, the trees and lists carry them as
// whole numbers.
long long IdentityNumber(const std::string& text);

// One row of system_vextora, every column read as text.
struct ModuleRegistration {
  std::string moduleName;        // 模块名称
  std::string identityCard;      // 模块身份证
  std::string libraryFile;       // 库文件名, a plain file name in the program folder
  std::string functionName;      // 函数名称
  std::string defaultArgument3;  // 第三参数
  std::string defaultArgument4;  // 第四参数
};

// The result of CallModuleExport: one of these, or the called function's own.
enum class ModuleLaunchResult : int {
  FileMissing = kModuleFileMissing,
  LoadFailed = kModuleLoadFailed,
  EntryMissing = kModuleEntryMissing,
};

// The registry lookup: the last matching row wins; nullopt without a row or
// when the query fails, unreachable when the database could not be reached.
std::string ModuleRegistryStatement(const std::string& moduleName, const std::string& identityCard);
Answer<std::optional<ModuleRegistration>> FindModuleRegistration(DatabaseRef& db,
                                                                 const std::string& moduleName,
                                                                 const std::string& identityCard);

// Loads `libraryFile` from the program folder and calls `functionName` with the
// window handle and the three texts; the function's result or a
// ModuleLaunchResult value.
int CallModuleExport(const std::string& libraryFile, const std::string& functionName,
                     intptr_t window, const std::string& text2 = std::string(),
                     const std::string& text3 = std::string(),
                     const std::string& text4 = std::string());

// Looks the module up on `db` and calls it. An omitted connection reference is
// ""; an omitted argument 3 or 4 is the registry's default. Nothing is shown
// and nothing is returned, whatever happens, but that the database could not
// be reached.
void LaunchModule(DatabaseRef& db, const std::string& moduleName, const std::string& identityCard,
                  intptr_t window, const std::optional<std::string>& connectionRef = std::nullopt,
                  const std::optional<std::string>& argument3 = std::nullopt,
                  const std::optional<std::string>& argument4 = std::nullopt);

// The same on the main connection (Shell().mainDatabase); nothing happens
// before it is open.
void LaunchModule(const std::string& moduleName, const std::string& identityCard, intptr_t window,
                  const std::optional<std::string>& connectionRef = std::nullopt,
                  const std::optional<std::string>& argument3 = std::nullopt,
                  const std::optional<std::string>& argument4 = std::nullopt);

}  // namespace vx
