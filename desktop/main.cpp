// The desktop program vx_his: the initialisers, the login, the single-instance
// check, the main window, then the message loop until the program is ended.
#include <QApplication>

#include "desktop/program_hooks.h"
#include "desktop/startup.h"
#include "platform/datafile/file_key.h"
#include "platform/os/end_program.h"
#include "platform/os/program_folder.h"
#include "platform/os/security_settings.h"
#include "shared/local_files.h"
#include "shared/qt_message_port.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  vx::InstallQtMessagePort();
  vx::InstallProgramHooks();

  // The keys of the files under lib/ are derived beside the start-up's own
  // work (each costs a costly derivation the first time it is read). The
  // settings are read once the message boxes can show what may be wrong
  // with them.
  vx::datafile::PrefetchFileKeys(vx::ProgramPath("lib"), vx::LoadSecuritySettings().datafilePassword);

  // Both reads of lib/systeminfo.dat end the program when it is missing.
  vx::InitMessageCaption();
  vx::InitProgramIdentity();

  if (vx::RunStartup(vx::ProgramStartupSteps()) == 0) vx::EndProgram(vx::kExitNormal);
  const int code = app.exec();
  vx::EndProgram(code == 0 ? vx::kExitNormal : vx::kExitError);
}
