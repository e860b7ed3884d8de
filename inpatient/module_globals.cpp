/*
 * Globals is one function-local static shared by every window; ResetModuleGlobals replaces it, the
 * module values and the busy buttons with default-built ones.
 */
#include "inpatient/module_globals.h"

#include "shared/busy_window.h"
#include "shared/module_values.h"

namespace vx {

ModuleGlobals& Globals() {
  static ModuleGlobals globals;
  return globals;
}

void ResetModuleGlobals() {
  Globals() = ModuleGlobals{};
  Module() = ModuleValues{};
  busyButtons() = BusyButtons{};
}

std::string ConnectionRefOfGlobals() { return std::to_string(Globals().databaseRefAddress); }

}  // namespace vx
