// The chat module's end call: a running chat client of this user is ended,
// a stale process number that now names another program is left alone, and
// without a client nothing happens.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>

#include "suite/talkbay/chat_client_file.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

// Starts a copy of sleep under `name`, so the process is called so.
pid_t StartAs(const vx::testing::TempDir& dir, const std::string& name) {
  const std::string program = dir.file(name);
  std::filesystem::copy_file("/bin/sleep", program);
  std::string seconds = "30";
  char* argv[] = {const_cast<char*>(program.c_str()), seconds.data(), nullptr};
  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
  return pid;
}

void WritePid(const std::string& file, pid_t pid) { std::ofstream(file) << pid << "\n"; }

TEST(EndChatClient, EndsOnlyARunningChatClient) {
  vx::testing::TempDir dir("vx_talkbay");
  const std::string pidFile = dir.file("talkbay.pid");
  EXPECT_FALSE(vx::EndChatClient(pidFile));  // none runs

  const pid_t other = StartAs(dir, "sleep");
  WritePid(pidFile, other);
  EXPECT_FALSE(vx::EndChatClient(pidFile));
  EXPECT_FALSE(std::filesystem::exists(pidFile));
  EXPECT_EQ(::kill(other, 0), 0);  // still running
  ::kill(other, SIGKILL);
  ::waitpid(other, nullptr, 0);

  const pid_t client = StartAs(dir, "talkbay");
  WritePid(pidFile, client);
  EXPECT_TRUE(vx::EndChatClient(pidFile));
  int status = 0;
  ASSERT_EQ(::waitpid(client, &status, 0), client);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
}

}  // namespace
