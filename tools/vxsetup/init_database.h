#pragma once
// The database part of a new program folder.
#include <string>
#include <vector>

#include "tools/vxsetup/program_folder_setup.h"

namespace vx::setup {

// Files (relative to the folder) that SetUpDatabase makes, so that an
// existing one stops the set-up before anything is written.
std::vector<std::string> DatabaseSetupFiles(const FolderSetupOptions& options);

// Checks the database options before anything is written: an engine and a
// kind the system knows, a port from 1 to 65535, no ";", "{" or "}" in a
// value that goes into a connection string (nor in the folder's path when the
// embedded database's string holds it), every value writable in code page
// 936; for a server engine, the connection is tried. Runs with the new folder
// as program folder. False with a message in `error`.
bool CheckDatabaseSetup(const FolderSetupOptions& options, const std::string& dir, std::string& error);

// Writes lib/Connect.dat from the options (demo: the embedded database in
// data/). Runs with the new folder as program folder. False with a message
// in `error`.
bool SetUpDatabase(const FolderSetupOptions& options, const std::string& dir, std::string& error);

}  // namespace vx::setup
