#include "platform/os/file_access.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace vx {
namespace {

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

FileIdentity IdentityOf(const struct stat& st) {
  FileIdentity id;
  id.device = static_cast<uint64_t>(st.st_dev);
  id.inode = static_cast<uint64_t>(st.st_ino);
  id.size = static_cast<int64_t>(st.st_size);
  id.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  id.changedNs = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  return id;
}

std::string Digest(const std::string& bytes) {
  static const bool ready = sodium_init() >= 0;
  (void)ready;  // the hash works the same without the faster implementations
  std::string out(crypto_generichash_BYTES, '\0');
  crypto_generichash(reinterpret_cast<unsigned char*>(out.data()), out.size(),
                     reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), nullptr, 0);
  return out;
}

}  // namespace

std::optional<FileIdentity> IdentifyFile(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return IdentityOf(st);
}

int64_t FileClockNs() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

bool IdentityIsSettled(const FileIdentity& identity, int64_t readBeganNs) {
  // Every change of a file sets its status change time (a write sets the
  // modification time too), from a clock that moves in ticks of a few
  // milliseconds, cut to the grain the file system keeps. One that keeps
  // fractions of a second keeps them to 10 ms or finer; one that keeps whole
  // seconds (or two) shows it in times without a fraction.
  constexpr int64_t kSecondNs = 1000000000;
  const int64_t grain = identity.changedNs % kSecondNs != 0 ? kSecondNs / 10 : 2 * kSecondNs;
  return std::max(identity.modifiedNs, identity.changedNs) <= readBeganNs - grain;
}

SeenFile SeeFile(const FileBytes& read) {
  return {read.identity, Digest(read.bytes), IdentityIsSettled(read.identity, read.readBeganNs)};
}

bool StillHolds(const std::string& path, SeenFile& seen) {
  const std::optional<FileIdentity> now = IdentifyFile(path);
  if (!now) return false;
  if (seen.settled && *now == seen.identity) return true;
  FileBytes again;
  if (ReadWholeFile(path, again) != DataFileStatus::Ok) return false;
  const bool same = Digest(again.bytes) == seen.digest;
  sodium_memzero(again.bytes.data(), again.bytes.size());  // a settings file may hold secrets
  if (!same) return false;
  seen.identity = again.identity;
  seen.settled = IdentityIsSettled(again.identity, again.readBeganNs);
  return true;
}

DataFileStatus ReadWholeFile(const std::string& path, FileBytes& out, size_t maxSize, bool* missing) {
  const int64_t began = FileClockNs();
  // Non-blocking so that a pipe or device put in place of the file cannot
  // hold the reader; a regular file reads the same either way.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (missing) *missing = fd < 0 && (errno == ENOENT || errno == ENOTDIR);
  if (fd < 0) return DataFileStatus::OpenFailed;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return DataFileStatus::OpenFailed;
  }
  if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > maxSize) {
    close(fd);
    return DataFileStatus::ReadFailed;
  }
  std::string data(static_cast<size_t>(st.st_size), '\0');
  size_t got = 0;
  while (got < data.size()) {
    ssize_t n = read(fd, data.data() + got, data.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the file shrank under us: what was read is checked as it is
    got += static_cast<size_t>(n);
  }
  close(fd);
  data.resize(got);
  out.bytes = std::move(data);
  out.identity = IdentityOf(st);
  out.readBeganNs = began;
  return DataFileStatus::Ok;
}

namespace {

// The name of a file written before it takes its place: the file's own,
// kWritingInfix, and kWritingLetters of kLetters.
constexpr std::string_view kWritingInfix = ".writing-";
constexpr size_t kWritingLetters = 6;
constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// Writes a complete new file beside `path`, under a name of its own; empty
// on failure. Made with `mode` as any new file is (less the umask), or,
// with `exactMode`, readable by its owner only until it is given exactly
// that mode once written. The file stays open in `held`, locked, until the
// caller has put it in place and closes it: a file of that name that nobody
// holds was left by a write that never ended.
std::string WriteTemporary(const std::string& path, const std::string& bytes, mode_t mode, bool exactMode,
                           DataFileStatus& status, int& held) {
  std::string tmp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    unsigned char random[kWritingLetters] = {};
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) break;
    tmp = path;
    tmp += kWritingInfix;
    for (unsigned char r : random) tmp += kLetters[r % kLetters.size()];
    fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exactMode ? 0600 : mode);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    status = DataFileStatus::PrepareFailed;
    return std::string();
  }
  const bool ok = flock(fd, LOCK_EX) == 0 && (!exactMode || fchmod(fd, mode) == 0) &&
                  WriteAll(fd, bytes.data(), bytes.size()) && fsync(fd) == 0;
  if (!ok) {
    unlink(tmp.c_str());
    close(fd);
    status = DataFileStatus::WriteFailed;
    return std::string();
  }
  held = fd;
  status = DataFileStatus::Ok;
  return tmp;
}

}  // namespace

bool IsWritingName(std::string_view name) {
  const size_t tail = kWritingInfix.size() + kWritingLetters;
  if (name.size() <= tail || name.substr(name.size() - tail, kWritingInfix.size()) != kWritingInfix) return false;
  return name.substr(name.size() - kWritingLetters).find_first_not_of(kLetters) == std::string_view::npos;
}

bool RemoveAbandonedWriting(const std::string& path, bool& removed, std::string& error) {
  removed = false;
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return true;  // put in place or taken away meanwhile
    error = std::strerror(errno);
    return false;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int why = errno;
    close(fd);
    if (why == EWOULDBLOCK) return true;  // a write under way
    error = std::strerror(why);
    return false;
  }
  // Removed while locked: the name holds no file a writer could lock anew.
  const bool gone = unlink(path.c_str()) == 0 || errno == ENOENT;
  if (!gone) error = std::strerror(errno);
  close(fd);
  removed = gone;
  return gone;
}

DataFileStatus ReplaceFile(const std::string& linkOrPath, const std::string& bytes, bool mustExist) {
  // A file kept elsewhere behind a symbolic link stays there: the new content
  // is renamed over the link's target, and the link is left as it is.
  std::string path = linkOrPath;
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char* target = realpath(path.c_str(), nullptr);
    if (!target) return DataFileStatus::OpenFailed;  // a link to nothing
    path = target;
    free(target);
  }
  mode_t mode = 0666;
  bool exactMode = false;
  if (stat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return DataFileStatus::OpenFailed;
    mode = st.st_mode & 07777;
    exactMode = true;
  } else if (mustExist) {
    return DataFileStatus::OpenFailed;
  }

  DataFileStatus status;
  int held = -1;
  std::string tmp = WriteTemporary(path, bytes, mode, exactMode, status, held);
  if (tmp.empty()) return status;
  const bool placed = rename(tmp.c_str(), path.c_str()) == 0;
  if (!placed) unlink(tmp.c_str());
  close(held);  // written and synced already: what it says changes nothing
  return placed ? DataFileStatus::Ok : DataFileStatus::WriteFailed;
}

DataFileStatus CreateFileExclusive(const std::string& path, const std::string& bytes) {
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0) return DataFileStatus::AlreadyExists;
  DataFileStatus status;
  int held = -1;
  std::string tmp = WriteTemporary(path, bytes, 0666, false, status, held);
  if (tmp.empty()) return status;
  // link() never replaces an existing name, so a file made meanwhile is kept.
  int rc = link(tmp.c_str(), path.c_str());
  int err = errno;
  unlink(tmp.c_str());
  close(held);
  if (rc != 0) return err == EEXIST ? DataFileStatus::AlreadyExists : DataFileStatus::WriteFailed;
  return DataFileStatus::Ok;
}

}  // namespace vx
