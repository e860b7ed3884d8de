#include "desktop/exit_and_logout.h"

#include "desktop/module_launcher.h"
#include "desktop/program_folder_lock.h"
#include "desktop/shell_globals.h"
#include "desktop/single_instance.h"
#include "platform/module/module_call.h"
#include "platform/os/end_program.h"
#include "platform/os/program_folder.h"
#include "platform/os/start_program.h"
#include "shared/local_files.h"
#include "shared/messages.h"
#include "shared/settings.h"
#include "shared/sql_operations.h"
#include "shared/sql_text.h"

namespace vx {
namespace {

constexpr const char* kChatLibrary = "talkbay.so";

}  // namespace

bool BackupQuestionAtExit() {
  return ReadSetting(ProgramPath("sysset.ini"), "vextoraset", "nobackwin", "") != "Y";
}

void EndChatClientIfPresent() {
  if (IsProgramFile(kChatLibrary))
    CallModuleProcedure(ProgramFolder(), kChatLibrary, "EndVextoChat");
}

void CallBackupModule(intptr_t window) {
  CallModuleExport("vaultkit.so", "数据备份恢复", window, ShellConnectionRef(), "", "");
}

bool ConfirmExit(DatabaseRef* db, intptr_t window) {
  if (BackupQuestionAtExit() && AskConfirm("您是否现在备份数据库？") == 1)
    CallBackupModule(window);
  if (AskConfirm("您要退出系统吗？") != 1) return false;
  // Every workstation's online row of this login goes offline; one that
  // still runs registers itself again at its next account check.
  if (db)
    UpdateMarks(*db, "system_user_zt", "[是否在线]='N'",
                "[帐号]=" + Quote(ReadUserInfoFile()) + " and [是否在线]='Y'");
  EndChatClientIfPresent();
  return true;
}

void RunExitSequence(DatabaseRef* db, intptr_t window) {
  if (!ConfirmExit(db, window)) return;
  // The main window goes with the process; its destroying step runs here.
  EndChatClientIfPresent();
  EndProgram(kExitNormal);
}

void Logout(const std::vector<std::string>& command) {
  if (AskConfirm("确定要注销吗？") != 1) return;
  // The new program starts with this one's locks, the program folder's and
  // the single-instance lock: neither is free for a moment, so no vxsetup
  // command and no second session comes in between. When it cannot be
  // started, this one keeps both.
  std::vector<int> locks;
  for (const int fd : {ProgramFolderLockDescriptor(), InstanceLockDescriptor()})
    if (fd >= 0) locks.push_back(fd);
  if (!StartProgramDetached(command, nullptr, locks)) {
    ShowMessage("无法重新启动程序，请手动启动！", 2);
    return;
  }
  EndProgram(kExitNormal);
}

}  // namespace vx
