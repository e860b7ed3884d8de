#include "platform/odbc/database_ref.h"

#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstring>

#include "platform/odbc/odbc_connection.h"

namespace vx {

static_assert(sizeof(void*) == 8 || sizeof(void*) == 4);
static_assert(offsetof(DatabaseRef, magic) == 0 && offsetof(DatabaseRef, version) == 4);

DatabaseRef::~DatabaseRef() {
  if (owner) CloseDatabase(*this);
}

std::string ConnectionRefText(const DatabaseRef& ref) {
  return std::to_string(reinterpret_cast<uintptr_t>(&ref));
}

DatabaseRef* ResolveConnectionRef(const std::string& text) {
  if (text.empty()) return nullptr;
  uintptr_t address = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), address);
  if (ec != std::errc() || end != text.data() + text.size() || address == 0) return nullptr;
  if (address % alignof(DatabaseRef) != 0) return nullptr;
  // The mark is copied through the kernel: a text naming memory that is not
  // mapped, or a smaller object, is refused instead of read past its end.
  uint32_t mark[2] = {0, 0};
  iovec local{mark, sizeof mark}, remote{reinterpret_cast<void*>(address), sizeof mark};
  if (process_vm_readv(getpid(), &local, 1, &remote, 1, 0) != static_cast<ssize_t>(sizeof mark)) {
    if (errno != ENOSYS && errno != EPERM) return nullptr;
    // A system that forbids the copy: the mark is read in place.
    std::memcpy(mark, reinterpret_cast<const void*>(address), sizeof mark);
  }
  if (mark[0] != kDatabaseRefMagic || mark[1] != kDatabaseRefVersion) return nullptr;
  return reinterpret_cast<DatabaseRef*>(address);
}

}  // namespace vx
