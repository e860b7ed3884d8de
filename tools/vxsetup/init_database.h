#pragma once
// The database part of a new program folder.
#include <string>
#include <vector>

#include "tools/vxsetup/program_folder_setup.h"

namespace vx::setup {

// Files (relative to the folder) that SetUpDatabase makes, so that an
// existing one stops the set-up before anything is written.
std::vector<std::string> DatabaseSetupFiles(const FolderSetupOptions& options);

// Writes lib/Connect.dat from the options (demo: the embedded database in
// data/). Runs with the new folder as program folder. False with a message
// in `error`.
bool SetUpDatabase(const FolderSetupOptions& options, const std::string& dir, std::string& error);

}  // namespace vx::setup
