#pragma once
// Runs the copy of vxsetup that ends at a chosen rename (as a crash or a kill
// would end it), for tests of what an operation cut short leaves behind. The
// test's build names that copy in VX_CUT_SHORT_TOOL.
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace vx::testing {

// Runs vxsetup with `args`, ended at the `nth` rename of a file onto a name
// ending in `renameTo`; its exit code: 137 when it was ended there.
inline int CutShort(std::vector<std::string> args, const std::string& renameTo, int nth) {
  setenv("VX_END_AT_RENAME_TO", renameTo.c_str(), 1);
  setenv("VX_END_AT_RENAME_NTH", std::to_string(nth).c_str(), 1);
  args.insert(args.begin(), VX_CUT_SHORT_TOOL);
  const int code = RunProgram(std::move(args)).code;
  unsetenv("VX_END_AT_RENAME_TO");
  unsetenv("VX_END_AT_RENAME_NTH");
  return code;
}

}  // namespace vx::testing
