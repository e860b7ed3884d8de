#include "platform/os/thread_rule.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace vx {

bool OnMainThread() {
  // A trivial thread-local: it needs no destructor, so a module library that
  // holds it can still be unloaded.
  static thread_local const bool onMain = syscall(SYS_gettid) == getpid();
  return onMain;
}

void RequireMainThread(const char* what) {
  if (OnMainThread()) return;
  std::fprintf(stderr, "thread rule broken: %s used off the main thread\n", what);
  std::abort();
}

}  // namespace vx
