#include "suite/talkbay/chat_client_file.h"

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
  std::ifstream in(pidFile);
  if (!in) return false;
  long long number = 0;
  in >> number;
  in.close();
  ::unlink(pidFile.c_str());
  // A stale file may name a process number that now belongs to something
  // else: only a chat client of this user is ended.
  if (number <= 1 || number == ::getpid()) return false;
  const pid_t pid = static_cast<pid_t>(number);
  if (OwnProcessName(pid) != "talkbay") return false;
  return ::kill(pid, SIGTERM) == 0;
}

}  // namespace vx
