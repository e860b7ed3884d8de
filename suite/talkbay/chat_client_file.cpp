#include "suite/talkbay/chat_client_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace vx {
namespace {

// The command name of a process of this user, "" when there is none.
std::string OwnProcessName(pid_t pid) {
  const std::string folder = "/proc/" + std::to_string(pid);
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || st.st_uid != ::getuid()) return "";
  std::ifstream in(folder + "/comm");
  std::string name;
  std::getline(in, name);
  return name;
}

}  // namespace

std::string ChatClientPidFile() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime) return std::string(runtime) + "/talkbay.pid";
  return "/tmp/talkbay-" + std::to_string(::getuid()) + ".pid";
}

bool EndChatClient(const std::string& pidFile) {
  // The file may lie in the shared /tmp, where anyone can put something in
  // its place: only a regular file of this user is read, and nothing in its
  // place is ever waited on (a pipe would hold the caller's exit for ever).
  const int fd = ::open(pidFile.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  char text[32] = {};
  const bool ours = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid();
  const ssize_t got = ours ? ::read(fd, text, sizeof text - 1) : -1;
  ::close(fd);
  if (!ours) return false;
  ::unlink(pidFile.c_str());
  const long long number = got > 0 ? std::strtoll(text, nullptr, 10) : 0;
  // A stale file may name a process number that now belongs to something
  // else: only a chat client of this user is ended.
  if (number <= 1 || number == ::getpid()) return false;
  const pid_t pid = static_cast<pid_t>(number);
  if (OwnProcessName(pid) != "talkbay") return false;
  return ::kill(pid, SIGTERM) == 0;
}

}  // namespace vx
