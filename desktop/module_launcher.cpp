/*
 * Looks modules up in the registry table and calls the function of their library.
 * FindModuleRegistration runs the statement of ModuleRegistryStatement and keeps the last matching
 * row. LaunchModule turns that row and the optional arguments into one CallModuleExport call,
 * which passes everything to CallModuleFunction together with the program folder. The overload
 * without a connection uses Shell().mainDatabase and does nothing while that is unset.
 */
#include "desktop/module_launcher.h"

#include <cmath>

#include "desktop/shell_globals.h"
#include "platform/module/module_call.h"
#include "platform/odbc/odbc_result.h"
#include "platform/os/program_folder.h"
#include "shared/number_text.h"
#include "shared/outage.h"
#include "shared/sql_text.h"

namespace vx {

long long IdentityNumber(const std::string& text) {
  // The fraction is cut toward zero: a text read as 12.9 gives 12, and one read as -3.5 gives -3.
  const double value = std::trunc(TextToNumber(text));
  // Values beyond about ±9.2e18 would not fit a long long, so they give 0, as infinities and NaN
  // do, rather than reaching the cast.
  if (!std::isfinite(value) || value >= 9.2e18 || value <= -9.2e18) return 0;
  return static_cast<long long>(value);
}

std::string ModuleRegistryStatement(const std::string& moduleName,
                                    const std::string& identityCard) {
  return "select * from system_vextora where [模块名称]=" + Quote(moduleName) +
         " and [模块身份证]=" + Quote(identityCard);
}

Answer<std::optional<ModuleRegistration>> FindModuleRegistration(DatabaseRef& db,
                                                                 const std::string& moduleName,
                                                                 const std::string& identityCard) {
  using Found = std::optional<ModuleRegistration>;
  QueryResult rows = RunQuery(db, ModuleRegistryStatement(moduleName, identityCard));
  // Kept apart from a failed query, because the caller tells the user only in this case.
  if (rows.unreachable()) return Answer<Found>::Unreachable();
  // A failed query and an empty result both come back as a reached answer holding nullopt.
  if (!rows.ok() || rows.rowCount() == 0) return Found();
  // Several rows may carry the same key; each one read overwrites the last.
  ModuleRegistration found;
  for (rows.moveFirst(); !rows.atEnd(); rows.moveNext()) {
    found.moduleName = rows.text("模块名称");
    found.identityCard = rows.text("模块身份证");
    found.libraryFile = rows.text("库文件名");
    found.functionName = rows.text("函数名称");
    found.defaultArgument3 = rows.text("第三参数");
    found.defaultArgument4 = rows.text("第四参数");
  }
  return Found(found);
}

int CallModuleExport(const std::string& libraryFile, const std::string& functionName,
                     intptr_t window, const std::string& text2, const std::string& text3,
                     const std::string& text4) {
  return CallModuleFunction(ProgramFolder(), libraryFile, functionName, window, text2, text3,
                            text4);
}

void LaunchModule(DatabaseRef& db, const std::string& moduleName, const std::string& identityCard,
                  intptr_t window, const std::optional<std::string>& connectionRef,
                  const std::optional<std::string>& argument3,
                  const std::optional<std::string>& argument4) {
  // A module the database could not be reached for is not "no module".
  const Answer<std::optional<ModuleRegistration>> found = FindModuleRegistration(db, moduleName, identityCard);
  if (found.unreachable()) return TellDatabaseUnreachable();
  // Without a registration an empty row is used, so the call still goes out, with empty file and
  // function names. Its result is not looked at.
  const ModuleRegistration row = found.value().value_or(ModuleRegistration{});
  // Argument 2 is the connection reference, or "" without one. Arguments 3 and 4 fall back to the
  // row's defaults, which are empty when there was no row.
  CallModuleExport(row.libraryFile, row.functionName, window, connectionRef.value_or(""),
                   argument3.value_or(row.defaultArgument3),
                   argument4.value_or(row.defaultArgument4));
}

void LaunchModule(const std::string& moduleName, const std::string& identityCard, intptr_t window,
                  const std::optional<std::string>& connectionRef,
                  const std::optional<std::string>& argument3,
                  const std::optional<std::string>& argument4) {
  // No main connection yet: nothing is looked up and nothing is shown.
  if (!Shell().mainDatabase) return;
  LaunchModule(*Shell().mainDatabase, moduleName, identityCard, window, connectionRef, argument3,
               argument4);
}

}  // namespace vx
