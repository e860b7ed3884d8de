#pragma once
// From the program's start to its message loop.
#include <functional>

namespace vx {

// The steps RunStartup takes, replaceable for tests.
struct StartupSteps {
  // The outside login; non-zero: lib/userinfo.dat holds the signed-in user.
  std::function<int()> login;
  // Returns only when no other instance runs.
  std::function<void()> ensureSingleInstance;
  // Loads the main window (its created handler runs inside) and shows it.
  std::function<void()> loadMainWindow;
};

// The login first, then the single-instance check, then the main window: 1
// when the main window was loaded, 0 when the login was refused (nothing else
// ran then: no window, no lock).
int RunStartup(const StartupSteps& steps);

// The real steps.
StartupSteps ProgramStartupSteps();

// Calls 登录 of passgate.so; a missing or broken module counts as a refused
// login and says so in one line on standard error.
int CallLoginModule();

}  // namespace vx
