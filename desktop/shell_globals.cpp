/*
 * A function-local static holds the one ShellGlobals, made on first call.
 */
#include "desktop/shell_globals.h"

namespace vx {

ShellGlobals& Shell() {
  static ShellGlobals globals;
  return globals;
}

std::string ShellConnectionRef() { return std::to_string(Shell().databaseRefAddress); }

}  // namespace vx
