#include "platform/odbc/database_ref.h"

#include <charconv>
#include <cstddef>

#include "platform/odbc/odbc_connection.h"

namespace vx {

static_assert(sizeof(void*) == 8 || sizeof(void*) == 4);
static_assert(offsetof(DatabaseRef, magic) == 0 && offsetof(DatabaseRef, version) == 4);

DatabaseRef::~DatabaseRef() {
  if (owner) CloseDatabase(*this);
  // The storage may be reused by anything: a text still naming it must not
  // find a connection there.
  volatile uint32_t* mark = &magic;
  *mark = 0;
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
  auto* ref = reinterpret_cast<DatabaseRef*>(address);
  if (ref->magic != kDatabaseRefMagic || ref->version != kDatabaseRefVersion) return nullptr;
  return ref;
}

}  // namespace vx
