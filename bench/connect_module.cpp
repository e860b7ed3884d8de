// A module of the program folder that opens a connection the way every
// window of a module does (ConnectDatabase from lib/Connect.dat, written back
// after it opened) and answers how long that took, in microseconds (-1 when
// it failed). Loaded afresh for each call, like a business window's library.
#include <chrono>
#include <cstdint>

#include "platform/odbc/database_ref.h"
#include "shared/database_connection.h"

extern "C" __attribute__((visibility("default"))) int 连接计时(intptr_t, const char*, const char*,
                                                                 const char*) {
  vx::DatabaseRef db;
  const auto start = std::chrono::steady_clock::now();
  const int opened = vx::ConnectDatabase(db);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  if (opened != 1) return -1;
  return static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
}
