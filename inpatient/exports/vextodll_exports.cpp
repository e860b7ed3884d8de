// The fifteen exported functions of Vextodll, each a module entry:
// (window handle, connection reference, argument 3, argument 4) -> int.
// Everything else of the library stays hidden.
#include <cstdint>

#include "inpatient/library_entry.h"

// C linkage keeps each function's symbol exactly its UTF-8 name with no mangling, and default
// visibility exports it even when the rest of the library is built hidden.
#define VX_EXPORT extern "C" __attribute__((visibility("default")))

// Every entry forwards its four arguments unchanged; only the first number sent to RunExport tells
// the entries apart. Each of 1 to 15 is used once, so renumbering one changes what a caller of
// that symbol gets.
VX_EXPORT int 出院登记(intptr_t w, const char* c, const char* a3, const char* a4) {
  return vx::RunExport(1, w, c, a3, a4);
}
VX_EXPORT int 出院通知(intptr_t w, const char* c, const char* a3, const char* a4) {
  return vx::RunExport(2, w, c, a3, a4);
}
VX_EXPORT int 床位调整(intptr_t w, const char* c, const char* a3, const char* a4) {
  return vx::RunExport(3, w, c, a3, a4);
}
VX_EXPORT int 入院登记(intptr_t w, const char* c, const char* a3, const char* a4) {
  return vx::RunExport(4, w, c, a3, a4);
}
VX_EXPORT int 现金流量表(intptr_t w, const char* c, const char* a3, const char* a4) {
  return vx::RunExport(5, w, c, a3, a4);
}
VX_EXPORT int 押金催费(intptr_t w, const char* c, const char* a3, const char* a4) {
  return vx::RunExport(6, w, c, a3, a4);
}
VX_EXPORT int 押金收取(intptr_t w, const char* c, const char* a3, const char* a4) {
  return vx::RunExport(7, w, c, a3, a4);
}
VX_EXPORT int 押金退费(intptr_t w, const char* c, const char* a3, const char* a4) {
  return vx::RunExport(8, w, c, a3, a4);
}
VX_EXPORT int 预付押金(intptr_t w, const char* c, const char* a3, const char* a4) {
  return vx::RunExport(9, w, c, a3, a4);
}
VX_EXPORT int 住院登记(intptr_t w, const char* c, const char* a3, const char* a4) {
  return vx::RunExport(10, w, c, a3, a4);
}
VX_EXPORT int 住院费用核算(intptr_t w, const char* c, const char* a3, const char* a4) {
  return vx::RunExport(11, w, c, a3, a4);
}
VX_EXPORT int 住院费用结帐(intptr_t w, const char* c, const char* a3, const char* a4) {
  return vx::RunExport(12, w, c, a3, a4);
}
VX_EXPORT int 住院解锁(intptr_t w, const char* c, const char* a3, const char* a4) {
  return vx::RunExport(13, w, c, a3, a4);
}
VX_EXPORT int 住院锁定(intptr_t w, const char* c, const char* a3, const char* a4) {
  return vx::RunExport(14, w, c, a3, a4);
}
VX_EXPORT int 住院通知(intptr_t w, const char* c, const char* a3, const char* a4) {
  return vx::RunExport(15, w, c, a3, a4);
}
