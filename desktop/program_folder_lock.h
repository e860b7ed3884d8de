#pragma once
// The program folder is in use while the program runs: the program holds the
// folder's lock shared from its first step to its end, so that no vxsetup
// command writes the folder meanwhile, and a command at work on the folder
// keeps the program from starting.

namespace vx {

// The text of a start refused while a command works on the folder.
inline constexpr char kFolderMaintainedText[] = "系统正在维护，请稍后再运行本程序！";

// Takes the lock of the program folder, shared (the one handed over by the
// program that started this one at its logout, when there is one), as soon
// as the program has named its folder, before anything of the folder is read
// or written. False while a vxsetup command works on the folder, and when
// the folder no longer holds this program's own file under its name, or is
// gone (a command moved or replaced the file after the program started): the
// program then says kFolderMaintainedText and ends (1).
// A folder that cannot be locked at all (a file system without locks) does
// not keep the user out: the program starts and says so on standard error;
// no command can lock such a folder either.
bool HoldProgramFolder();

// The descriptor that holds the lock; -1 while none does.
int ProgramFolderLockDescriptor();

}  // namespace vx
