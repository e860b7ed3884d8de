#include "platform/odbc/database_ref.h"

#include <dlfcn.h>

#include <charconv>
#include <cstddef>
#include <mutex>
#include <unordered_set>

#include "platform/odbc/odbc_connection.h"

namespace {

enum LiveRefOp : int { kEnter = 1, kLeave = 2, kIsLive = 3 };

}  // namespace

// The process's list of live references. A program exports it (the link
// option of the platform library does that for every executable); each
// library that links this code has its copy too, but finds the program's
// first. A plain C signature, so that copies built apart still agree on it.
extern "C" __attribute__((visibility("default"))) int vx_live_database_refs(int op,
                                                                             const void* ref) {
  static std::mutex lock;
  // Made with the first reference and freed with the last, so that a library
  // unloaded with no reference left leaves nothing behind.
  static std::unordered_set<const void*>* live = nullptr;
  std::lock_guard<std::mutex> hold(lock);
  switch (op) {
    case kEnter:
      if (!live) live = new std::unordered_set<const void*>;
      live->insert(ref);
      return 1;
    case kLeave:
      if (!live || !live->erase(ref)) return 0;
      if (live->empty()) {
        delete live;
        live = nullptr;
      }
      return 1;
    case kIsLive:
      return live && live->count(ref) ? 1 : 0;
  }
  return 0;
}

namespace vx {

namespace {

using LiveRefList = int (*)(int, const void*);

LiveRefList ProcessLiveRefs() {
  static const LiveRefList list = [] {
    void* found = ::dlsym(RTLD_DEFAULT, kLiveRefListSymbol);
    return found ? reinterpret_cast<LiveRefList>(found) : &vx_live_database_refs;
  }();
  return list;
}

}  // namespace

static_assert(sizeof(void*) == 8 || sizeof(void*) == 4);
static_assert(offsetof(DatabaseRef, magic) == 0 && offsetof(DatabaseRef, version) == 4);

DatabaseRef::DatabaseRef() { ProcessLiveRefs()(kEnter, this); }

DatabaseRef::~DatabaseRef() {
  if (owner) CloseDatabase(*this);
  ProcessLiveRefs()(kLeave, this);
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
  const auto* named = reinterpret_cast<const void*>(address);
  if (!ProcessLiveRefs()(kIsLive, named)) return nullptr;
  auto* ref = reinterpret_cast<DatabaseRef*>(address);
  if (ref->magic != kDatabaseRefMagic || ref->version != kDatabaseRefVersion) return nullptr;
  return ref;
}

}  // namespace vx
