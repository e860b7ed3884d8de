// The chat module's end call: a running chat client of this user is ended,
// a stale process number that now names another program is left alone, and
// without a client nothing happens. The file may lie in the shared /tmp: what
// another user can put in its place is left alone, unread and never waited on.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <functional>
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

TEST(EndChatClient, LeavesAloneWhatIsNoPidFileOfThisUser) {
  vx::testing::TempDir dir("vx_talkbay");
  const std::string pidFile = dir.file("talkbay.pid");
  const pid_t client = StartAs(dir, "talkbay");
  const std::string named = dir.file("named.pid");
  WritePid(named, client);
  struct Case {
    const char* what;
    std::function<bool()> plant;  // false: cannot be made here
  } cases[] = {
      // A pipe would hold the caller (the desktop's exit and logout) for ever.
      {"a pipe", [&] { return ::mkfifo(pidFile.c_str(), 0600) == 0; }},
      {"a link to a file naming the client", [&] { return ::symlink(named.c_str(), pidFile.c_str()) == 0; }},
      {"a file of another user naming the client",
       [&] {
         WritePid(pidFile, client);
         return ::chown(pidFile.c_str(), 65534, 65534) == 0;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.plant()) {
      std::filesystem::remove(pidFile);
      continue;  // another user's file needs the rights to make one
    }
    EXPECT_FALSE(vx::EndChatClient(pidFile));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(pidFile)));  // left where it was
    std::filesystem::remove(pidFile);
  }
  // The same number in a regular file of this user ends the client.
  WritePid(pidFile, client);
  EXPECT_TRUE(vx::EndChatClient(pidFile));
  int status = 0;
  ASSERT_EQ(::waitpid(client, &status, 0), client);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
}

}  // namespace
