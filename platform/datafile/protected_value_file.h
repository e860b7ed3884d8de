#pragma once
// Password-protected value files: one record, an ordered sequence of typed
// values (texts and byte sets), read and written whole.
#include <string>
#include <vector>

namespace vx {

struct DataValue {
  enum Kind { Text, Bytes };
  Kind kind = Text;
  std::string data;  // UTF-8 text, or raw bytes
};

enum class DataFileStatus { Ok, OpenFailed, ReadFailed, WriteFailed };

// Reads every value. The file must exist (OpenFailed otherwise). A wrong
// password, a damaged file, or values whose count or kinds differ from
// `expected` give ReadFailed.
DataFileStatus ReadProtectedValues(const std::string& path, const std::string& password,
                                   const std::vector<DataValue::Kind>& expected,
                                   std::vector<DataValue>& out);

// Replaces the file's values: writes a temporary file beside it and renames it
// over the old one. With mustExist (every caller of the system) a missing file
// gives OpenFailed and nothing is created; installers pass false.
DataFileStatus WriteProtectedValues(const std::string& path, const std::string& password,
                                    const std::vector<DataValue>& values, bool mustExist = true);

}  // namespace vx
