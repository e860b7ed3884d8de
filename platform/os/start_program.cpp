#include "platform/os/start_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/os/program_folder.h"

extern char** environ;

namespace vx {
namespace {

// Tells a started program how many descriptors (from 3 on) it was handed.
constexpr char kHandedOverVariable[] = "VX_HANDED_OVER";

}  // namespace

std::vector<std::string> RestartCommandLine() { return {ProgramFilePath()}; }

bool StartProgramDetached(const std::vector<std::string>& command, int* child, const std::vector<int>& handOver) {
  if (command.empty() || command[0].empty() || command[0][0] != '/') return false;
  std::vector<char*> argv;
  for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
  argv.push_back(nullptr);
  // This environment without a count of handed descriptors of its own, and
  // with the child's.
  const std::string prefix = std::string(kHandedOverVariable) + "=";
  const std::string count = prefix + std::to_string(handOver.size());
  std::vector<char*> envp;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, prefix.c_str(), prefix.size()) != 0) envp.push_back(*e);
  if (!handOver.empty()) envp.push_back(const_cast<char*>(count.c_str()));
  envp.push_back(nullptr);

  // The descriptors to hand over, copied above the numbers they get in the
  // child, so that putting one in place never overwrites another.
  const int first = 3, firstFree = first + static_cast<int>(handOver.size());
  std::vector<int> copies;
  auto closeCopies = [&] {
    for (int fd : copies) ::close(fd);
  };
  for (int fd : handOver) {
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, firstFree);
    if (copy < 0) {
      closeCopies();
      return false;
    }
    copies.push_back(copy);
  }
  // The child starts with the default signal handling and its own session, so
  // that it neither inherits ignored signals nor dies with this terminal's
  // process group when this program ends.
  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0) {
    closeCopies();
    return false;
  }
  sigset_t all;
  sigfillset(&all);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID);
  // Close-on-exec is the rule for every descriptor this program opens; closing
  // all of them in the child also covers what a library opened otherwise.
  // The handed ones are put in place first (without close-on-exec).
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) {
    posix_spawnattr_destroy(&attributes);
    closeCopies();
    return false;
  }
  for (size_t i = 0; i < copies.size(); ++i)
    posix_spawn_file_actions_adddup2(&actions, copies[i], first + static_cast<int>(i));
  posix_spawn_file_actions_addclosefrom_np(&actions, firstFree);
  pid_t pid = 0;
  const int result = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  closeCopies();
  if (result == 0 && child) *child = pid;
  return result == 0;
}

namespace {

// The descriptors handed to this program and not claimed yet.
std::vector<int>& Handed() {
  static std::vector<int> handed;
  return handed;
}

}  // namespace

void TakeHandedOverDescriptors() {
  const char* count = std::getenv(kHandedOverVariable);
  const int n = count ? std::atoi(count) : 0;
  for (int i = 0; i < n && i < 16; ++i) {
    const int flags = ::fcntl(3 + i, F_GETFD);
    if (flags >= 0 && ::fcntl(3 + i, F_SETFD, flags | FD_CLOEXEC) == 0) Handed().push_back(3 + i);
  }
  ::unsetenv(kHandedOverVariable);
}

int HandedOverDescriptor(int fd) {
  struct stat wanted {};
  if (::fstat(fd, &wanted) != 0) return -1;
  std::vector<int>& handed = Handed();
  for (auto it = handed.begin(); it != handed.end(); ++it) {
    struct stat st {};
    if (::fstat(*it, &st) == 0 && st.st_dev == wanted.st_dev && st.st_ino == wanted.st_ino) {
      const int found = *it;
      handed.erase(it);
      return found;
    }
  }
  return -1;
}

void CloseUnclaimedHandedOver() {
  for (const int fd : Handed()) ::close(fd);
  Handed().clear();
}

}  // namespace vx
