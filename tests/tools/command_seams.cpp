// Linked into a copy of vxsetup (with rename and flock wrapped), so that a
// test can stop a command at a chosen step, as an operator's machine would:
// - VX_END_AT_RENAME_TO (and _NTH, the first unless set): the process ends at
//   once, as a crash or a kill would end it, at the NTH rename of a file onto
//   a name ending in that text;
// - VX_FAIL_RENAME_TO (and _NTH): every rename onto such a name fails with
//   EIO, from the NTH on, as a failing disk would fail it;
// - VX_HOLD_AT_RENAME_TO (and _NTH), or VX_HOLD_AFTER_LOCK: the process is
//   held just before that rename, or just after it took a folder's lock: it
//   writes one byte to the descriptor VX_HOLD_FD and goes on once it reads
//   one from it (or the other end is closed). The test decides when.
// An empty text matches every rename.
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// The NTH match of one rule, counted over the process's renames.
struct Rule {
  const char* suffix;
  int nth;
  int seen = 0;
  explicit Rule(const char* name) : suffix(std::getenv(name)) {
    const char* given = std::getenv((std::string(name) + "_NTH").c_str());
    nth = given ? std::atoi(given) : 1;
  }
  // 0 for no match, else which match this is.
  int match(const char* to) {
    if (!suffix || !std::string_view(to).ends_with(suffix)) return 0;
    return ++seen;
  }
};

void Hold() {
  const char* fd = std::getenv("VX_HOLD_FD");
  if (!fd) return;
  const int channel = std::atoi(fd);
  char byte = 'h';
  if (::write(channel, &byte, 1) != 1) return;
  while (::read(channel, &byte, 1) < 0 && errno == EINTR) {
  }
}

}  // namespace

extern "C" int __real_rename(const char* from, const char* to);
extern "C" int __wrap_rename(const char* from, const char* to) {
  static Rule end("VX_END_AT_RENAME_TO"), fail("VX_FAIL_RENAME_TO"), hold("VX_HOLD_AT_RENAME_TO");
  if (end.match(to) == end.nth) _exit(137);
  if (hold.match(to) == hold.nth) Hold();
  if (const int n = fail.match(to); n && n >= fail.nth) {
    errno = EIO;
    return -1;
  }
  return __real_rename(from, to);
}

extern "C" int __real_flock(int fd, int operation);
extern "C" int __wrap_flock(int fd, int operation) {
  const int taken = __real_flock(fd, operation);
  struct stat st {};
  static bool held = false;
  if (taken == 0 && !held && (operation & LOCK_EX) && std::getenv("VX_HOLD_AFTER_LOCK") && ::fstat(fd, &st) == 0 &&
      S_ISDIR(st.st_mode)) {
    held = true;
    Hold();
  }
  return taken;
}
