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
  int code = -1;  // the exit code; 128 and the signal's number for a signal; -1 when it did not start
  std::string out, err;
};

// Starts args[0] with the arguments after it, reading nothing (its standard
// input is /dev/null), its standard output and error going to the files
// `out` and `err`, and `extraEnv` ("NAME=value") added to
// this process's environment; the child's id, or -1 when it did not start.
inline pid_t StartProgram(std::vector<std::string> args, const std::string& out, const std::string& err,
                          std::vector<std::string> extraEnv = {}) {
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (char** e = environ; *e; ++e) envp.push_back(*e);
  for (std::string& e : extraEnv) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  if (argv.size() < 2 || posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Waits for the child `pid` to end: its exit code (128 and the signal's
// number when a signal ended it; -1 when it did not start), and what it
// wrote to the files `out` and `err`.
inline RunResult WaitForProgram(pid_t pid, const std::string& out, const std::string& err) {
  RunResult r;
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid)
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
  r.out = ReadFile(out);
  r.err = ReadFile(err);
  return r;
}

// args[0] is the program's path. Standard output and error go through files
// in a scratch folder of the call's own.
inline RunResult RunProgram(std::vector<std::string> args) {
  TempDir scratch("vx_run");
  const std::string out = scratch.file("out.txt"), err = scratch.file("err.txt");
  return WaitForProgram(StartProgram(std::move(args), out, err), out, err);
}

}  // namespace vx::testing
