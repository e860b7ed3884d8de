/*
 * Reads the login name and password for a scripted run from the file named by the environment
 * variable. The file is opened without following a link and without waiting. It is refused unless
 * it is a regular file owned by the current user with no group or other permission bits. The first
 * line is taken as the login and the second as the password.
 */
#include "suite/passgate/scripted_login.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace vx {
namespace {

// At the end of the text this returns "" and leaves `at` there, so a missing second line gives an
// empty password.
std::string Line(const std::string& text, size_t& at) {
  size_t end = text.find('\n', at);
  if (end == std::string::npos) end = text.size();
  std::string line = text.substr(at, end - at);
  at = end < text.size() ? end + 1 : end;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

ScriptedLoginState ReadScriptedCredentials(ScriptedCredentials& out, std::string& why) {
  const char* path = std::getenv(kScriptedLoginVariable);
  if (!path || !*path) return ScriptedLoginState::NotScripted;
  // Never waits: a pipe in place of the file is refused below, not read.
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    why = "the login file cannot be opened";
    return ScriptedLoginState::Refused;
  }
  struct stat st {};
  // 077 covers every group and other bit, so a file with mode 0640 is refused as well as 0644.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid() ||
      (st.st_mode & 077) != 0) {
    ::close(fd);
    why = "the login file must be a regular file of this user, readable by the owner only";
    return ScriptedLoginState::Refused;
  }
  std::string text;
  char buffer[4096];
  ssize_t n;
  // The size check comes after each read, so the text stops growing past 65536 bytes and holds at
  // most 69631. A read error ends the loop as the end of the file does.
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0 && text.size() < 65536)
    text.append(buffer, static_cast<size_t>(n));
  ::close(fd);
  size_t at = 0;
  out.login = Line(text, at);
  out.password = Line(text, at);
  if (out.login.empty()) {
    why = "the login file names no login";
    return ScriptedLoginState::Refused;
  }
  return ScriptedLoginState::Read;
}

}  // namespace vx
