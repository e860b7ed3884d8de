// Linked into a copy of vxsetup (with rename wrapped): the process ends at
// once, as a crash or a kill would end it, at the VX_END_AT_RENAME_NTH-th
// rename (the first unless set) of a file onto a name ending in
// VX_END_AT_RENAME_TO, so that a test can cut an operation short at a
// chosen step and see what it leaves.
#include <unistd.h>

#include <cstdlib>
#include <string_view>

extern "C" int __real_rename(const char* from, const char* to);
extern "C" int __wrap_rename(const char* from, const char* to) {
  static const char* const suffix = std::getenv("VX_END_AT_RENAME_TO");
  static int left = std::getenv("VX_END_AT_RENAME_NTH") ? std::atoi(std::getenv("VX_END_AT_RENAME_NTH")) : 1;
  if (suffix && std::string_view(to).ends_with(suffix) && --left == 0) _exit(137);
  return __real_rename(from, to);
}
