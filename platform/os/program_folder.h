#pragma once
#include <string>

namespace vx {

// The program folder: the folder of the running executable, also when asked
// from inside a loaded library. No trailing "/". SetProgramFolder (this
// module only) or the environment variable VX_PROGRAM_FOLDER (every module of
// the process) name another one.
std::string ProgramFolder();
void SetProgramFolder(const std::string& folder);

// Names the program folder as ProgramFolder finds it now in
// VX_PROGRAM_FOLDER, unless that names one already: every module of the
// process (a library loaded later included) and every program it starts
// then finds that folder, whatever becomes of the executable's file.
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
