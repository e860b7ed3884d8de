// Ini files next to the program (systeminfo.ini, sysset.ini), whatever an
// editor left in them. Writing one key keeps every other key as it read.
#include "fuzz/fuzz_support.h"
#include "platform/os/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = vx::fuzz::FileWith("sysset.ini", vx::fuzz::Bytes(data, size));
  const std::string txs = vx::IniRead(path, "erpvexto", "txs", "\x01");
  const std::string login = vx::IniRead(path, "security", "admin_login", "\x01");
  if (!vx::IniWrite(path, "vextoraset", "nostepwin", "Y")) return 0;
  vx::fuzz::Require(vx::IniRead(path, "VEXTORASET", "NOSTEPWIN") == "Y", "a written key reads back");
  vx::fuzz::Require(vx::IniRead(path, "erpvexto", "txs", "\x01") == txs, "a write keeps the other keys");
  vx::fuzz::Require(vx::IniRead(path, "security", "admin_login", "\x01") == login, "a write keeps the other keys");
  return 0;
}
