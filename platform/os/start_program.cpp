#include "platform/os/start_program.h"

#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include "platform/os/program_folder.h"

extern char** environ;

namespace vx {

std::vector<std::string> RestartCommandLine() { return {ProgramFilePath()}; }

bool StartProgramDetached(const std::vector<std::string>& command) {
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
  pid_t child = 0;
  const int result = posix_spawn(&child, argv[0], nullptr, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  return result == 0;
}

}  // namespace vx
