#pragma once
// Starting a program file without a shell and without waiting for it.
#include <string>
#include <vector>

namespace vx {

// The command that starts this program again: its own executable, no
// arguments (it starts as a fresh instance with its login dialog).
std::vector<std::string> RestartCommandLine();

// Starts `command[0]` (a full path, no search, no shell) with the rest as its
// arguments and this process's environment; true when it was started (its
// process number in `child` when given). The child runs on without being
// waited for and receives no descriptor of this process beyond standard
// input, output and error: no lock, socket or connection passes to it.
bool StartProgramDetached(const std::vector<std::string>& command, int* child = nullptr);

}  // namespace vx
