#pragma once
// Helpers shared by the fuzz targets.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace vx::fuzz {

inline std::string Bytes(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// A scratch folder for the process, for targets whose parser reads a file;
// removed when the process ends.
inline const std::string& ScratchFolder() {
  struct Folder {
    std::string path = "/tmp/vx_fuzz_XXXXXX";
    Folder() {
      if (!::mkdtemp(path.data())) std::abort();
    }
    ~Folder() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static const Folder folder;
  return folder.path;
}

// `name` in the scratch folder, holding exactly `bytes`.
inline std::string FileWith(const std::string& name, const std::string& bytes) {
  const std::string path = ScratchFolder() + "/" + name;
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  return path;
}

// A property of the parser that must hold for every input; a break is a find.
inline void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

}  // namespace vx::fuzz
