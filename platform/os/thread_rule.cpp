#include "platform/os/thread_rule.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace vx {

bool OnMainThread() {
  // Asked of the kernel each time rather than kept in a thread-local: the
  // module libraries that hold this code are loaded and unloaded again and
  // again, and the leak checker of the sanitizer build (GCC 12's runtime)
  // still follows the thread storage block of an unloaded library at exit
  // and crashes on it.
  return syscall(SYS_gettid) == getpid();
}

void RequireMainThread(const char* what) {
  if (OnMainThread()) return;
  std::fprintf(stderr, "thread rule broken: %s used off the main thread\n", what);
  std::abort();
}

}  // namespace vx
