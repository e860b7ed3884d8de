#pragma once
// The typed values that the local data files hold, and what an access to such
// a file reports.
#include <string>

#include "platform/os/file_status.h"

namespace vx {

struct DataValue {
  enum Kind { Text, Bytes };
  Kind kind = Text;
  std::string data;  // UTF-8 text, or raw bytes
};

}  // namespace vx
