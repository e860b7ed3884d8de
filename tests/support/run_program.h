#pragma once
// Runs a built program as a child process, without a shell (arguments go
// through exactly as given), and collects its exit code and output.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

extern char** environ;

namespace vx::testing {

struct RunResult {
  int code = -1;  // the exit code; -1 when it did not start or did not exit
  std::string out, err;
};

// args[0] is the program's path. Standard output and error go through files
// in a scratch folder of the call's own.
inline RunResult RunProgram(std::vector<std::string> args) {
  TempDir scratch("vx_run");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string out = scratch.file("out.txt"), err = scratch.file("err.txt");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  RunResult r;
  pid_t pid = 0;
  if (!argv.empty() && argv[0] &&
      posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  r.out = ReadFile(out);
  r.err = ReadFile(err);
  return r;
}

}  // namespace vx::testing
