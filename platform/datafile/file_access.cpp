#include "platform/datafile/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace vx::datafile {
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

mode_t DefaultFileMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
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
  constexpr int64_t kGrainNs = 2000000000;  // wider than any local file system's time grain
  return identity.modifiedNs <= readBeganNs - kGrainNs;
}

DataFileStatus ReadWholeFile(const std::string& path, std::string& out, size_t maxSize,
                             bool* missing, FileIdentity* identity) {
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
  if (identity) *identity = IdentityOf(st);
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
  out = std::move(data);
  return DataFileStatus::Ok;
}

// Writes a complete temporary file beside `path`; empty on failure.
static std::string WriteTemporary(const std::string& path, const std::string& bytes, mode_t mode,
                                  DataFileStatus& status) {
  std::string tmp = path + ".XXXXXX";
  int fd = mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) {
    status = DataFileStatus::PrepareFailed;
    return std::string();
  }
  bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, bytes.data(), bytes.size()) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (!ok) {
    unlink(tmp.c_str());
    status = DataFileStatus::WriteFailed;
    return std::string();
  }
  status = DataFileStatus::Ok;
  return tmp;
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
  mode_t mode;
  if (stat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return DataFileStatus::OpenFailed;
    mode = st.st_mode & 07777;
  } else {
    if (mustExist) return DataFileStatus::OpenFailed;
    mode = DefaultFileMode();
  }

  DataFileStatus status;
  std::string tmp = WriteTemporary(path, bytes, mode, status);
  if (tmp.empty()) return status;
  if (rename(tmp.c_str(), path.c_str()) != 0) {
    unlink(tmp.c_str());
    return DataFileStatus::WriteFailed;
  }
  return DataFileStatus::Ok;
}

DataFileStatus CreateFileExclusive(const std::string& path, const std::string& bytes) {
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0) return DataFileStatus::AlreadyExists;
  DataFileStatus status;
  std::string tmp = WriteTemporary(path, bytes, DefaultFileMode(), status);
  if (tmp.empty()) return status;
  // link() never replaces an existing name, so a file made meanwhile is kept.
  int rc = link(tmp.c_str(), path.c_str());
  int err = errno;
  unlink(tmp.c_str());
  if (rc != 0) return err == EEXIST ? DataFileStatus::AlreadyExists : DataFileStatus::WriteFailed;
  return DataFileStatus::Ok;
}

}  // namespace vx::datafile
