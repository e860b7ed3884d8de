// The chat module of the suite, as far as the desktop uses it: EndVextoChat
// ends this user's running chat client, and does nothing when none runs.
#include "suite/talkbay/chat_client_file.h"

extern "C" __attribute__((visibility("default"))) void EndVextoChat() {
  vx::EndChatClient(vx::ChatClientPidFile());
}
