#pragma once
#include <string>

namespace vx {

// The program folder: the folder the program has named (SetProgramFolder or
// FixProgramFolder in the program itself), for it and every library it loads;
// else the folder of the running executable, also when asked from inside a
// loaded library. No trailing "/". SetProgramFolder in a library names one
// for that library alone.
std::string ProgramFolder();
void SetProgramFolder(const std::string& folder);

// Names the folder of the running executable, as it is now, the program
// folder, unless one is named already: the program and every library it
// loads (one loaded later included) then keep that folder, whatever becomes
// of the executable's file. The name lives in the process alone; no program
// this one starts receives it.
void FixProgramFolder();

// The running executable's full path and its file name without folder, as
// they were at the first call: a file moved or replaced afterwards does not
// change them.
std::string ProgramFilePath();
std::string ProgramFileName();

// Folder + "/" + relative path ("lib/Connect.dat").
std::string ProgramPath(const std::string& relative);

// Whether the program folder holds a plain file at `relative`.
bool IsProgramFile(const std::string& relative);

}  // namespace vx
