// The desktop program vx_his: the program folder's lock, the initialisers,
// the single-instance check, the login, the main window, then the message
// loop until the program is ended. The check comes before the login: a second
// start is refused before anything of it reaches a file or a row.
#include <QApplication>

#include "desktop/program_folder_lock.h"
#include "desktop/program_hooks.h"
#include "desktop/startup.h"
#include "platform/os/end_program.h"
#include "platform/os/program_folder.h"
#include "platform/os/start_program.h"
#include "platform/ui/fonts_ahead.h"
#include "shared/local_files.h"
#include "shared/messages.h"
#include "shared/qt_message_port.h"

int main(int argc, char** argv) {
  // The locks a logout handed to this program are its own: no program it
  // starts receives them.
  vx::TakeHandedOverDescriptors();
  // The folder the program starts from stays its folder, for every module.
  vx::FixProgramFolder();
  // No vxsetup command writes the folder while the program runs; one at
  // work on it now (or one that moved or replaced the program's file since
  // it started) ends the program before it reads or writes any of it.
  const bool folderHeld = vx::HoldProgramFolder();
  QApplication app(argc, argv);
  vx::InstallQtMessagePort();
  vx::InstallProgramHooks();
  if (!folderHeld) {
    vx::ShowMessage(vx::kFolderMaintainedText, 0);
    vx::EndProgram(vx::kExitError);
  }
  int started = 0;
  {
    // The fonts are found and opened on a thread of their own while the
    // initialisers and the login run; the thread is joined at the end of
    // this block, before the message loop.
    const vx::FontsAhead fonts(QStringLiteral("医院信息系统 住院管理 0123456789 ABCabc"));

    // Both reads of lib/systeminfo.dat end the program when it is missing.
    vx::InitMessageCaption();
    vx::InitProgramIdentity();

    started = vx::RunStartup(vx::ProgramStartupSteps());
  }
  if (started == 0) vx::EndProgram(vx::kExitNormal);
  const int code = app.exec();
  vx::EndProgram(code == 0 ? vx::kExitNormal : vx::kExitError);
}
