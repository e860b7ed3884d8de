#include "platform/odbc/database_ref.h"

#include <charconv>

#include "platform/odbc/odbc_connection.h"

namespace vx {

static_assert(sizeof(void*) == 8 || sizeof(void*) == 4);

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
  auto* ref = reinterpret_cast<DatabaseRef*>(address);
  if (ref->magic != kDatabaseRefMagic || ref->version != kDatabaseRefVersion) return nullptr;
  return ref;
}

}  // namespace vx
