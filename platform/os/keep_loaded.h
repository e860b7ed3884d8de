#pragma once
// Libraries that must stay loaded for the life of the process once a module
// library has brought them in.

namespace vx {

// Keeps the shared library that holds `address` loaded until the process
// ends, even when the module library that brought it in is freed (some
// libraries leave records behind in the process, or keep memory in statics
// that an unload would lose). Nothing new is loaded. False when the library
// cannot be told or kept.
bool KeepLibraryLoaded(const void* address);

}  // namespace vx
