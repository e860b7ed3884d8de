#include "platform/os/start_program.h"

#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include "platform/os/program_folder.h"

extern char** environ;

namespace vx {

std::vector<std::string> RestartCommandLine() { return {ProgramFilePath()}; }

bool StartProgramDetached(const std::vector<std::string>& command, int* child) {
  if (command.empty() || command[0].empty() || command[0][0] != '/') return false;
  std::vector<char*> argv;
  for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
  argv.push_back(nullptr);
  // The child starts with the default signal handling and its own session, so
  // that it neither inherits ignored signals nor dies with this terminal's
  // process group when this program ends.
  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0) return false;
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
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) {
    posix_spawnattr_destroy(&attributes);
    return false;
  }
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t pid = 0;
  const int result = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (result == 0 && child) *child = pid;
  return result == 0;
}

}  // namespace vx
