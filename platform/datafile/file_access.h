#pragma once
// Whole-file reads and safe replacement, shared by the data-file formats.
#include <cstdint>
#include <list>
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

// What was read lately from files, each kept with the identity of the file it
// came from (and a key of the caller's, such as the password it was read
// with) and handed out again while the file keeps that identity; the most
// recent first, at most `capacity` of them.
template <typename T>
class RememberedReads {
 public:
  explicit RememberedReads(size_t capacity) : capacity_(capacity) {}

  // What was kept for `path` and `key`, while the file is still the one it
  // came from; nullptr otherwise.
  const T* find(const std::string& path, const std::string& key = {}) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->path != path || it->key != key) continue;
      if (IdentifyFile(path) != std::optional<FileIdentity>(it->identity)) {
        entries_.erase(it);
        return nullptr;
      }
      entries_.splice(entries_.begin(), entries_, it);
      return &entries_.front().value;
    }
    return nullptr;
  }
  // Keeps what was read from `path` (of `identity`, in a read that began at
  // `readBeganNs`) when the file is settled enough to be trusted by identity.
  void keep(const std::string& path, const std::string& key, const FileIdentity& identity, int64_t readBeganNs,
            T value) {
    forget(path);
    if (!IdentityIsSettled(identity, readBeganNs)) return;
    entries_.push_front({path, key, identity, std::move(value)});
    if (entries_.size() > capacity_) entries_.pop_back();
  }
  // Drops everything kept for `path`.
  void forget(const std::string& path) {
    entries_.remove_if([&](const Entry& e) { return e.path == path; });
  }

 private:
  struct Entry {
    std::string path, key;
    FileIdentity identity;
    T value;
  };
  std::list<Entry> entries_;
  size_t capacity_;
};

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
