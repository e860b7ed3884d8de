#include "platform/os/keep_loaded.h"

#include <dlfcn.h>

namespace vx {

bool KeepLibraryLoaded(const void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || !info.dli_fname) return false;
  // Only raises the flag of the loaded library; nothing new is loaded.
  void* handle = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  if (!handle) return false;
  dlclose(handle);
  return true;
}

}  // namespace vx
