#pragma once
// Whole-file reads and safe replacement, shared by the data-file formats.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/datafile/data_value.h"

namespace vx::datafile {

// No data file of the system comes near this; anything larger is refused
// before it is read.
constexpr size_t kMaxDataFileSize = 256u << 20;

// What tells one version of a file from another without reading it. Writing
// a file changes its times (and usually its size); replacing it (a new file
// renamed over it) changes its inode.
struct FileIdentity {
  uint64_t device = 0, inode = 0;
  int64_t size = 0;
  int64_t modifiedNs = 0, changedNs = 0;  // modification and status change times
  bool operator==(const FileIdentity&) const = default;
};

// The identity of the file `path` names (following a link); nullopt when it
// cannot be examined or is not a regular file.
std::optional<FileIdentity> IdentifyFile(const std::string& path);

// True when what was read from a file of this identity may be kept and
// reused for as long as the file keeps it. File times have a coarse grain,
// so a file changed a moment ago could change again within the same grain
// and keep its times; one last modified two seconds or more before the read
// began cannot: any later change gives it a later time.
bool IdentityIsSettled(const FileIdentity& identity, int64_t readBeganNs);
// The clock file times are taken from, in nanoseconds.
int64_t FileClockNs();

// Reads the whole file, opened read-only and never waiting (a pipe or device
// in its place is refused at once). OpenFailed when it cannot be opened (or is
// not a regular file), ReadFailed when reading fails or it is larger than
// `maxSize`. With `missing`, tells whether an OpenFailed file is simply not
// there (rather than there but not readable). `identity`, when given,
// receives the identity of the file that was read.
DataFileStatus ReadWholeFile(const std::string& path, std::string& out,
                             size_t maxSize = kMaxDataFileSize, bool* missing = nullptr,
                             FileIdentity* identity = nullptr);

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
