#pragma once
// Ini files with the usual Windows semantics: sections and keys are found
// without regard to case, a missing file or key gives the default, a write
// creates the file and keeps every other line as it was.
#include <string>

namespace vx {

std::string IniRead(const std::string& path, const std::string& section, const std::string& key,
                    const std::string& defaultValue = std::string());

// False when the file cannot be written.
bool IniWrite(const std::string& path, const std::string& section, const std::string& key,
              const std::string& value);

}  // namespace vx
