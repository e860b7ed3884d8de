// Protected value files (lib/*.dat) as they come from disk: the header, the
// key for the file's salt, the sealed content; and the list of typed values
// inside, which only a file sealed with the right password reaches, on its own.
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/datafile/protected_value_file.h"
#include "platform/datafile/value_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes = vx::fuzz::Bytes(data, size);

  std::string_view plain(bytes);
  size_t pos = 0;
  uint32_t count = 0;
  std::vector<vx::DataValue> values;
  if (vx::datafile::GetU32(plain, pos, count) && vx::datafile::GetValues(plain.substr(pos), count, values)) {
    // What was read is written back byte for byte.
    std::string again;
    vx::datafile::PutU32(again, count);
    vx::datafile::PutValues(again, values);
    vx::fuzz::Require(again == bytes, "a value list reads back as the same bytes");
  }

  values.clear();
  const std::string path = vx::fuzz::FileWith("Connect.dat", bytes);
  const vx::DataFileStatus status = vx::ReadAnyProtectedValues(path, "kpw4471@trvz80935512bluehaven", values);
  vx::fuzz::Require(status == vx::DataFileStatus::Ok || values.empty(), "a failed read delivers no values");
  return 0;
}
