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
// input, output and error, and the descriptors `handOver`: those become its
// descriptors 3, 4, ... in order (the same open files, with any lock held
// through them), where TakeHandedOverDescriptors takes them. No other lock,
// socket or connection passes to it.
bool StartProgramDetached(const std::vector<std::string>& command, int* child = nullptr,
                          const std::vector<int>& handOver = {});

// In a program started with descriptors handed over, its first step: takes
// them as its own (close-on-exec from here on, so that they pass to no
// program this one starts unless handed over again) and takes their count
// out of the environment.
void TakeHandedOverDescriptors();

// The descriptor taken by TakeHandedOverDescriptors that is open on the same
// file as the descriptor `fd`, given out once; -1 when there is none.
int HandedOverDescriptor(int fd);

// Closes the descriptors taken by TakeHandedOverDescriptors that nobody
// claimed, once the program holds what it was to take over.
void CloseUnclaimedHandedOver();

}  // namespace vx
