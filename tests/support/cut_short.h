#pragma once
// Runs the copy of vxsetup that a test can stop at a chosen step (see
// tests/tools/command_seams.cpp): ended there as a crash or a kill would end
// it, or held there while the test does something else. The test's build
// names that copy in VX_CUT_SHORT_TOOL.
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/run_program.h"

namespace vx::testing {

// Runs vxsetup with `args`, ended at the `nth` rename of a file onto a name
// ending in `renameTo` ("" matches every rename); its exit code: 137 when it
// was ended there.
inline int CutShort(std::vector<std::string> args, const std::string& renameTo, int nth,
                    const std::string& tool = VX_CUT_SHORT_TOOL) {
  setenv("VX_END_AT_RENAME_TO", renameTo.c_str(), 1);
  setenv("VX_END_AT_RENAME_TO_NTH", std::to_string(nth).c_str(), 1);
  args.insert(args.begin(), tool);
  const int code = RunProgram(std::move(args)).code;
  unsetenv("VX_END_AT_RENAME_TO");
  unsetenv("VX_END_AT_RENAME_TO_NTH");
  return code;
}

// Runs vxsetup with `args`, every rename onto a name ending in `renameTo`
// failing from the `nth` on.
inline RunResult FailingRenames(std::vector<std::string> args, const std::string& renameTo, int nth,
                                const std::string& tool = VX_CUT_SHORT_TOOL) {
  setenv("VX_FAIL_RENAME_TO", renameTo.c_str(), 1);
  setenv("VX_FAIL_RENAME_TO_NTH", std::to_string(nth).c_str(), 1);
  args.insert(args.begin(), tool);
  RunResult r = RunProgram(std::move(args));
  unsetenv("VX_FAIL_RENAME_TO");
  unsetenv("VX_FAIL_RENAME_TO_NTH");
  return r;
}

// A vxsetup command started and held at a step: just after it took a
// folder's lock (`renameTo` empty), or just before the `nth` rename onto a
// name ending in `renameTo`. Nothing is timed: the command waits on a
// socket the test holds the other end of, until the test closes it.
class HeldCommand {
 public:
  HeldCommand(std::vector<std::string> args, const std::string& renameTo = std::string(), int nth = 1,
              const std::string& tool = VX_CUT_SHORT_TOOL) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
    channel_ = ends[0];
    // The command's end of the socket outlives the start of its program.
    ::fcntl(ends[1], F_SETFD, 0);
    std::vector<std::string> env = {"VX_HOLD_FD=" + std::to_string(ends[1])};
    if (renameTo.empty()) {
      env.push_back("VX_HOLD_AFTER_LOCK=1");
    } else {
      env.push_back("VX_HOLD_AT_RENAME_TO=" + renameTo);
      env.push_back("VX_HOLD_AT_RENAME_TO_NTH=" + std::to_string(nth));
    }
    args.insert(args.begin(), tool);
    pid_ = StartProgram(std::move(args), out_, err_, std::move(env));
    ::close(ends[1]);
  }
  ~HeldCommand() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (channel_ >= 0) ::close(channel_);
  }
  HeldCommand(const HeldCommand&) = delete;
  HeldCommand& operator=(const HeldCommand&) = delete;

  // Waits until the command is held: true, or false when it ended first.
  bool held() {
    char byte = 0;
    return pid_ > 0 && ::read(channel_, &byte, 1) == 1;
  }
  // Lets the command go on and waits for its end.
  RunResult finish() {
    ::close(channel_);
    channel_ = -1;
    return wait();
  }

 private:
  RunResult wait() {
    const RunResult r = WaitForProgram(pid_, out_, err_);
    pid_ = -1;
    return r;
  }

  TempDir scratch_{"vx_held"};
  std::string out_ = scratch_.file("out.txt"), err_ = scratch_.file("err.txt");
  int channel_ = -1;
  pid_t pid_ = -1;
};

}  // namespace vx::testing
