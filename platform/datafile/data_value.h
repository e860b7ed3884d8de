#pragma once
// The typed values that the local data files hold, and what an access to such
// a file reports.
#include <string>

namespace vx {

struct DataValue {
  enum Kind { Text, Bytes };
  Kind kind = Text;
  std::string data;  // UTF-8 text, or raw bytes
};

enum class DataFileStatus {
  Ok,
  OpenFailed,     // missing, or cannot be opened at all
  ReadFailed,     // wrong password, damaged, or not the values asked for
  WriteFailed,    // the new content could not be written; the old file is kept
  PrepareFailed,  // no temporary file could be made beside the old one; it is kept
  AlreadyExists,  // creating a file that is already there (and not asked to replace it)
};

}  // namespace vx
