#pragma once
// One database connection owned by a window. The layout is fixed and holds
// only plain values about the connection itself, because another module (a
// separately linked library with its own copy of this code) receives the
// address of its owner's DatabaseRef as decimal text and works on the same
// ODBC handles through the process's one libodbc. What a copy of the code
// keeps for its own connections (prepared statements, the text that opened
// them) lives in that copy, keyed by the connection handle.
#include <cstdint>
#include <string>

namespace vx {

inline constexpr uint32_t kDatabaseRefMagic = 0x42445856;  // "VXDB" in memory order
inline constexpr uint32_t kDatabaseRefVersion = 3;
inline constexpr size_t kDatabaseRefMessageSize = 1024;

struct DatabaseRef {
  uint32_t magic = kDatabaseRefMagic;
  uint32_t version = kDatabaseRefVersion;
  void* henv = nullptr;  // SQLHENV, owned when `owner` is set
  void* hdbc = nullptr;  // SQLHDBC
  int32_t dbms = 0;      // vx::Dbms of the open connection
  // 1 while the connection works. 0 when it is closed (no handles) or lost:
  // the server went away under it; its handles stay until it is opened again
  // (by the copy of the code that opened it) or closed.
  int32_t connected = 0;
  int32_t owner = 1;     // this object frees its handles
  // 0: every statement commits on its own; 1: a transaction is open; 2: a
  // transaction is open and one of its statements failed (it can only be
  // rolled back).
  int32_t transaction = 0;
  int64_t lastAffectedRows = -1;  // rows changed by the last write (-1: unknown or failed)
  // The driver's message of the last failed statement, without any password.
  char lastMessage[kDatabaseRefMessageSize] = {};

  // Enters this object in the process's list of live references.
  DatabaseRef();
  // Closes the connection, clears the mark and leaves the list: a text naming
  // this object no longer resolves.
  ~DatabaseRef();
  DatabaseRef(const DatabaseRef&) = delete;
  DatabaseRef& operator=(const DatabaseRef&) = delete;
};

// The text handed to modules: the decimal address of `ref`.
std::string ConnectionRefText(const DatabaseRef& ref);

// The DatabaseRef named by a ConnectionRef text, or nullptr when the text is
// not a decimal address or names no live DatabaseRef of this process with
// this layout version. Whatever the text holds, nothing is read at the
// address unless a live DatabaseRef stands there: every DatabaseRef, whichever
// copy of this code made it, is entered in one list of the process, kept by
// the program (exported under kLiveRefListSymbol). A library loaded into a
// program that exports no such list keeps a list of its own and resolves only
// the references it made itself.
DatabaseRef* ResolveConnectionRef(const std::string& text);

inline constexpr const char* kLiveRefListSymbol = "vx_live_database_refs";

}  // namespace vx
