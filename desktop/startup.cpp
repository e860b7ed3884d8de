#include "desktop/startup.h"

#include <QMainWindow>
#include <cstdio>

#include "desktop/main_window.h"
#include "desktop/module_launcher.h"
#include "desktop/shell_globals.h"
#include "desktop/single_instance.h"
#include "platform/os/start_program.h"

namespace vx {

int RunStartup(const StartupSteps& steps) {
  steps.ensureSingleInstance();
  if (steps.login() == 0) return 0;
  steps.loadMainWindow();
  return 1;
}

int CallLoginModule() {
  // The login receives the address of databaseRefAddress (0 at this time);
  // nothing reads what it may leave there.
  const std::string address =
      std::to_string(reinterpret_cast<intptr_t>(&Shell().databaseRefAddress));
  const int result = CallModuleExport("passgate.so", "登录", 0, address, "", "");
  if (result == static_cast<int>(ModuleLaunchResult::FileMissing) ||
      result == static_cast<int>(ModuleLaunchResult::LoadFailed) ||
      result == static_cast<int>(ModuleLaunchResult::EntryMissing)) {
    std::fprintf(stderr, "vx_his: the login module passgate.so cannot be called (%d)\n", result);
    return 0;
  }
  return result;
}

StartupSteps ProgramStartupSteps() {
  return {
      [] {
        EnsureSingleInstance();
        // Both locks are taken: a descriptor handed over that neither
        // claimed holds nothing of this program's.
        CloseUnclaimedHandedOver();
      },
      CallLoginModule,
      [] {
        MainWindow* shell = MainWindow::Load();
        shell->ShowMaximised();
      },
  };
}

}  // namespace vx
