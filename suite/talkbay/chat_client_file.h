#pragma once
// Where a running chat client of this user leaves its process number: one
// line with the number in talkbay.pid of the user's runtime folder.
#include <string>

namespace vx {

std::string ChatClientPidFile();

// Ends the chat client named by the file when that process still runs as a
// chat client ("talkbay") of this user, then removes the file. True when a
// client was told to end; without a file, or with a stale one, nothing is
// ended and false comes back. Only a regular file of this user counts (a
// link, a pipe or another user's file is left alone, unread).
bool EndChatClient(const std::string& pidFile);

}  // namespace vx
