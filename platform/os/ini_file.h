#pragma once
// Ini files with the usual Windows semantics: sections and keys are found
// without regard to case, a missing file or key reads as absent, a write
// creates the file and keeps every other line as it was. A UTF-8 byte-order
// mark at the start of a file is skipped (and kept by a write).
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/file_status.h"

namespace vx {

// No settings file comes near this; a larger one counts as unreadable.
constexpr size_t kMaxIniFileSize = 1u << 20;

// The values of several keys of one section from one reading of the file:
// nothing for a key that is absent, nor for any when the file is not there.
// A file that is there but cannot be read (no permission, not a regular
// file: a pipe is never waited on, larger than kMaxIniFileSize) gives
// ReadFailed and no values: its settings are never taken for defaults, and
// the caller reports it.
DataFileStatus IniReadKeys(const std::string& path, const std::string& section,
                           const std::vector<std::string>& keys,
                           std::vector<std::optional<std::string>>& values);

// False when the file cannot be written, or exists but cannot be read.
bool IniWrite(const std::string& path, const std::string& section, const std::string& key,
              const std::string& value);

}  // namespace vx
