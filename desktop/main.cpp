// The desktop program vx_his: the initialisers, the login, the single-instance
// check, the main window, then the message loop until the program is ended.
#include <QApplication>

#include "desktop/button_picture_cache.h"
#include "desktop/program_hooks.h"
#include "desktop/startup.h"
#include "platform/datafile/file_access.h"
#include "platform/datafile/file_key.h"
#include "platform/os/ini_file.h"
#include "platform/os/end_program.h"
#include "platform/os/program_folder.h"
#include "platform/os/security_settings.h"
#include "platform/ui/fonts_ahead.h"
#include "shared/local_files.h"
#include "shared/qt_message_port.h"

namespace {

// Starts deriving the keys of the files the start-up reads beside its own
// work (each costs a costly derivation the first time it is read), in the
// order they are read; the other files under lib/ wait until the main window
// is on screen, so that their derivations do not take turns with the login
// or compete with the window being built.
void PrefetchFileKeys() {
  std::vector<std::string> paths = vx::StartupDataFilePaths();
  paths.push_back(vx::WorkbenchPictureCachePath());
  paths.push_back(vx::FlowPictureCachePath());
  vx::datafile::PrefetchFileKeys(paths, vx::LoadSecuritySettings().datafilePassword);
}

// True when the settings file is missing or can be read: reading the
// settings then ends nothing. A file that cannot be read is reported by the
// first read of the settings once the message boxes are there.
bool SettingsReadable() {
  std::string text;
  bool missing = false;
  return vx::datafile::ReadWholeFile(vx::ProgramPath("sysset.ini"), text, vx::kMaxIniFileSize, &missing) ==
             vx::DataFileStatus::Ok ||
         missing;
}

}  // namespace

int main(int argc, char** argv) {
  // The keys are on their way while the application object is made.
  const bool prefetching = SettingsReadable();
  if (prefetching) PrefetchFileKeys();
  QApplication app(argc, argv);
  vx::InstallQtMessagePort();
  vx::InstallProgramHooks();
  if (!prefetching) PrefetchFileKeys();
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
