/*
 * Gives every caller the same ModuleValues, created on the first call.
 */
#include "shared/module_values.h"

namespace vx {

ModuleValues& Module() {
  static ModuleValues values;
  return values;
}

}  // namespace vx
