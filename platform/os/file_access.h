#pragma once
// Whole-file reads, safe replacement, and what was read lately from files:
// the file access shared by the settings files and the data-file formats.
#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <string_view>

#include "platform/os/file_status.h"
#include "platform/os/thread_rule.h"

namespace vx {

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

// True when the identity of a file vouches for its content in a read that
// began at `readBeganNs`: any change after that read gives it another
// identity. File times have a coarse grain, so a file changed a moment ago
// could change again within the same grain and keep its times; one last
// changed (written, or its status changed) a grain or more before the read
// began cannot: any later change gives it a later time. The grain is a tenth
// of a second where the file system keeps fractions of a second, else two
// seconds.
bool IdentityIsSettled(const FileIdentity& identity, int64_t readBeganNs);
// The clock file times are taken from, in nanoseconds.
int64_t FileClockNs();

// A whole file as read: its bytes, the identity of the file they came from,
// and when the read began (FileClockNs).
struct FileBytes {
  std::string bytes;
  FileIdentity identity;
  int64_t readBeganNs = 0;
};

// What a remembered read knows of the file it came from: its identity, a
// digest of its bytes, and whether the identity vouches for them.
struct SeenFile {
  FileIdentity identity;
  std::string digest;
  bool settled = false;
};
SeenFile SeeFile(const FileBytes& read);
// True when the file at `path` still holds the bytes `seen` was made from.
// A settled identity that is unchanged answers with one look at the file
// system; otherwise the file is read again and its bytes compared (and
// `seen` takes the identity they now have).
bool StillHolds(const std::string& path, SeenFile& seen);

// What was made lately from files (their lines, their decrypted values),
// each kept with what was seen of the file it came from and a key of the
// caller's (such as a tag of the secret it was opened with), and handed out
// again while the file still holds the same bytes: what was made from a file
// is made again only when the file changed. The most recent first, at most
// `capacity` of them. Program state: main thread only.
template <typename T>
class RememberedReads {
 public:
  explicit RememberedReads(size_t capacity) : capacity_(capacity) {}

  // What was kept for `path` and `key`, while the file still holds the bytes
  // it came from; nullptr otherwise.
  const T* find(const std::string& path, const std::string& key = {}) {
    RequireMainThread("remembered file reads");
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->path != path || it->key != key) continue;
      if (!StillHolds(path, it->seen)) {
        entries_.erase(it);
        return nullptr;
      }
      entries_.splice(entries_.begin(), entries_, it);
      return &entries_.front().value;
    }
    return nullptr;
  }
  // Keeps what was made from `read`, the bytes of `path`, under `key`.
  void keep(const std::string& path, const std::string& key, const FileBytes& read, T value) {
    forget(path);
    entries_.push_front({path, key, SeeFile(read), std::move(value)});
    if (entries_.size() > capacity_) entries_.pop_back();
  }
  // Drops everything kept for `path`.
  void forget(const std::string& path) {
    RequireMainThread("remembered file reads");
    entries_.remove_if([&](const Entry& e) { return e.path == path; });
  }

 private:
  struct Entry {
    std::string path, key;
    SeenFile seen;
    T value;
  };
  std::list<Entry> entries_;
  size_t capacity_;
};

// Reads the whole file, opened read-only and never waiting (a pipe or device
// in its place is refused at once). OpenFailed when it cannot be opened (or is
// not a regular file), ReadFailed when reading fails or it is larger than
// `maxSize`. With `missing`, tells whether an OpenFailed file is simply not
// there (rather than there but not readable).
DataFileStatus ReadWholeFile(const std::string& path, FileBytes& out, size_t maxSize = kMaxDataFileSize,
                             bool* missing = nullptr);

// Writes `bytes` to a new file beside `path` (named as IsWritingName tells)
// and renames it over `path`, so that a failure at any point leaves the old
// file whole. A `path` that is a symbolic link is written through: the
// link's target is replaced, the link stays (a link to nothing gives
// OpenFailed). The new file takes the old one's permission bits; a file that
// did not exist is made with 0666 less the umask, as any new file. With
// mustExist a missing `path` gives OpenFailed and nothing is written.
DataFileStatus ReplaceFile(const std::string& path, const std::string& bytes, bool mustExist);

// Makes a new file with `bytes`, whole or not at all: AlreadyExists when
// `path` is there (it is left untouched), PrepareFailed or WriteFailed as
// ReplaceFile says.
DataFileStatus CreateFileExclusive(const std::string& path, const std::string& bytes);

// True for the name of a file that ReplaceFile or CreateFileExclusive makes
// before it takes its place: the file's own name, ".writing-" and six
// letters or digits. A write cut short (a crash, a kill) leaves one behind.
bool IsWritingName(std::string_view name);

// Takes away such a file unless a write under way holds it (the writer keeps
// it locked until it is in place): `removed` says whether it went. False,
// with the system's reason in `error`, when it cannot be opened or removed.
bool RemoveAbandonedWriting(const std::string& path, bool& removed, std::string& error);

}  // namespace vx
