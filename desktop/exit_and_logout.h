#pragma once
// The regular ways out of the desktop program: the exit (backup question,
// confirmation, signing the account off, ending the chat client) and logout
// (a fresh start of the program's own executable).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vx {
struct DatabaseRef;

// sysset.ini [vextoraset] nobackwin: "Y" means no backup question at exit.
bool BackupQuestionAtExit();

// Ends the chat client through talkbay.so when that file is in the program
// folder; without it nothing is called.
void EndChatClientIfPresent();

// Calls 数据备份恢复 of vaultkit.so over `window` with the main connection.
void CallBackupModule(intptr_t window);

// The exit up to the end itself: the backup question (and the backup module
// on OK), then "您要退出系统吗？". True when confirmed: every online row of the
// signed-in login is marked offline on `db` (when given) and the chat client
// has been told to end. False when cancelled: nothing more happened.
bool ConfirmExit(DatabaseRef* db, intptr_t window);

// The whole exit: on confirmation the window's destroying step (the chat
// client once more) runs and the program ends with 0; returns only when the
// user cancelled.
void RunExitSequence(DatabaseRef* db, intptr_t window);

// Logout: "确定要注销吗？"; on OK starts `command` (the program's own
// executable) and ends this program with 0. Returns when cancelled, and when
// the new instance could not be started (the user is told, this instance
// keeps running).
void Logout(const std::vector<std::string>& command);

}  // namespace vx
