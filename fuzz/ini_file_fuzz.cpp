// Ini files next to the program (systeminfo.ini, sysset.ini), whatever an
// editor left in them. Writing one key keeps every other key as it read.
#include <optional>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/os/ini_file.h"

namespace {

// One key of the file, absent or not; a regular file of a fuzzer's size
// always reads.
std::optional<std::string> Value(const std::string& path, const char* section, const char* key) {
  std::vector<std::optional<std::string>> values;
  vx::fuzz::Require(vx::IniReadKeys(path, section, {key}, values) == vx::DataFileStatus::Ok,
                    "a regular file reads");
  return values[0];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = vx::fuzz::FileWith("sysset.ini", vx::fuzz::Bytes(data, size));
  const auto txs = Value(path, "erpvexto", "txs");
  const auto login = Value(path, "security", "admin_login");
  if (!vx::IniWrite(path, "vextoraset", "nostepwin", "Y")) return 0;
  vx::fuzz::Require(Value(path, "VEXTORASET", "NOSTEPWIN") == "Y", "a written key reads back");
  vx::fuzz::Require(Value(path, "erpvexto", "txs") == txs, "a write keeps the other keys");
  vx::fuzz::Require(Value(path, "security", "admin_login") == login, "a write keeps the other keys");
  return 0;
}
