#pragma once
// One database connection owned by a window. The layout is fixed and holds
// only plain values, because another module (a separately linked library
// with its own copy of this code) receives the address of its owner's
// DatabaseRef as decimal text and works on the same ODBC handles through the
// process's one libodbc.
#include <cstdint>
#include <string>

namespace vx {

inline constexpr uint32_t kDatabaseRefMagic = 0x42445856;  // "VXDB" in memory order
inline constexpr uint32_t kDatabaseRefVersion = 2;
inline constexpr size_t kDatabaseRefMessageSize = 1024;
inline constexpr size_t kPreparedQueries = 8;

struct DatabaseRef {
  uint32_t magic = kDatabaseRefMagic;
  uint32_t version = kDatabaseRefVersion;
  void* henv = nullptr;  // SQLHENV, owned when `owner` is set
  void* hdbc = nullptr;  // SQLHDBC, connected when `connected` is set
  int32_t dbms = 0;      // vx::Dbms of the open connection
  int32_t connected = 0;
  int32_t owner = 1;     // this object frees its handles
  // 0: every statement commits on its own; 1: a transaction is open; 2: a
  // transaction is open and one of its statements failed (it can only be
  // rolled back).
  int32_t transaction = 0;
  int64_t lastAffectedRows = -1;  // rows changed by the last write (-1: unknown or failed)
  // The driver's message of the last failed statement, without any password.
  char lastMessage[kDatabaseRefMessageSize] = {};
  // Queries prepared once on this connection (RunPreparedQuery), freed with
  // it, the most recently used first: each a statement handle (none for a
  // text run once, not prepared yet) and the text it was prepared from, the
  // text allocated with malloc so that whichever module closes the
  // connection frees it.
  void* preparedHandles[kPreparedQueries] = {};
  char* preparedTexts[kPreparedQueries] = {};

  DatabaseRef() = default;
  ~DatabaseRef();
  DatabaseRef(const DatabaseRef&) = delete;
  DatabaseRef& operator=(const DatabaseRef&) = delete;
};

// The text handed to modules: the decimal address of `ref`.
std::string ConnectionRefText(const DatabaseRef& ref);

// The DatabaseRef named by a ConnectionRef text, or nullptr when the text is
// not a decimal address or what it points to is not a DatabaseRef of this
// layout version.
DatabaseRef* ResolveConnectionRef(const std::string& text);

}  // namespace vx
