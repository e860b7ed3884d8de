#pragma once
// Whole-file reads and safe replacement, shared by the data-file formats.
#include <string>

#include "platform/datafile/data_value.h"

namespace vx::datafile {

// No data file of the system comes near this; anything larger is refused
// before it is read.
constexpr size_t kMaxDataFileSize = 256u << 20;

// Reads the whole file, opened read-only and never waiting (a pipe or device
// in its place is refused at once). OpenFailed when it cannot be opened (or is
// not a regular file), ReadFailed when reading fails or it is larger than
// `maxSize`. With `missing`, tells whether an OpenFailed file is simply not
// there (rather than there but not readable).
DataFileStatus ReadWholeFile(const std::string& path, std::string& out,
                             size_t maxSize = kMaxDataFileSize, bool* missing = nullptr);

// Writes `bytes` to a new file beside `path` and renames it over `path`, so
// that a failure at any point leaves the old file whole. A `path` that is a
// symbolic link is written through: the link's target is replaced, the link
// stays (a link to nothing gives OpenFailed). The new file takes
// the old one's permission bits; a file that did not exist gets the usual
// ones (0666 less the umask). With mustExist a missing `path` gives OpenFailed
// and nothing is written.
DataFileStatus ReplaceFile(const std::string& path, const std::string& bytes, bool mustExist);

// Makes a new file with `bytes`, whole or not at all: AlreadyExists when
// `path` is there (it is left untouched), PrepareFailed or WriteFailed as
// ReplaceFile says.
DataFileStatus CreateFileExclusive(const std::string& path, const std::string& bytes);

}  // namespace vx::datafile
