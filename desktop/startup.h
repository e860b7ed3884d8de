#pragma once
// From the program's start to its message loop.
#include <functional>

namespace vx {

// The steps RunStartup takes, replaceable for tests.
struct StartupSteps {
  // Returns only when no other instance runs.
  std::function<void()> ensureSingleInstance;
  // The outside login; non-zero: lib/userinfo.dat holds the signed-in user.
  std::function<int()> login;
  // Loads the main window (its created handler runs inside) and shows it.
  std::function<void()> loadMainWindow;
};

// The single-instance check first, then the login, then the main window:
// the login writes lib/userinfo.dat and reaches the database, so a start
// refused because the program runs already must be refused before it, and
// then leaves the running session's user, files and rows as they were.
// 1 when the main window was loaded, 0 when the login was refused (no
// window then; the lock goes with the process).
int RunStartup(const StartupSteps& steps);

// The real steps.
StartupSteps ProgramStartupSteps();

// Calls 登录 of passgate.so; a missing or broken module counts as a refused
// login and says so in one line on standard error.
int CallLoginModule();

}  // namespace vx
