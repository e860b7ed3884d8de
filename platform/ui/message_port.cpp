/*
 * Chooses the port every box goes through: a port installed over the default, else the module's
 * default, else a port that writes to standard error. The scripted port records each call as an
 * entry and answers questions from its queue.
 */
#include "platform/ui/message_port.h"

#include <iostream>

namespace vx {
namespace {

// Before any UI exists (command-line tools, early start-up without a display)
// boxes become lines on standard error and questions are declined.
class StderrPort : public MessagePort {
 public:
  void messageBox(const std::string& title, const std::string& text, MessageIcon) override {
    std::cerr << title << ": " << text << std::endl;
  }
  bool confirmBox(const std::string& title, const std::string& text) override {
    std::cerr << title << ": " << text << std::endl;
    return false;
  }
  void errorDialog(const std::string& message, const std::string& details) override {
    std::cerr << message << "\n" << details << std::endl;
  }
};

MessagePort* g_port = nullptr;
MessagePort* g_default = nullptr;

}  // namespace

// The fallback is built on first use, so a port is returned even before any is installed; after
// SetMessagePort(nullptr) with a default installed, the default is returned.
MessagePort& CurrentMessagePort() {
  static StderrPort fallback;
  if (g_port) return *g_port;
  if (g_default) return *g_default;
  return fallback;
}

void SetMessagePort(MessagePort* port) { g_port = port; }
void SetDefaultMessagePort(MessagePort* port) { g_default = port; }

void ScriptedMessagePort::messageBox(const std::string& title, const std::string& text,
                                     MessageIcon icon) {
  entries.push_back({"message", title, text, icon, {}});
}

bool ScriptedMessagePort::confirmBox(const std::string& title, const std::string& text) {
  entries.push_back({"confirm", title, text, MessageIcon::Question, {}});
  // Answers are used front first; once the queue is empty, every further question gets
  // defaultAnswer.
  if (answers.empty()) return defaultAnswer;
  bool a = answers.front();
  answers.pop_front();
  return a;
}

void ScriptedMessagePort::errorDialog(const std::string& message, const std::string& details) {
  // The entry always gets this fixed title and the Error icon, with the details kept in their own
  // field.
  entries.push_back({"error", "信息", message, MessageIcon::Error, details});
}

}  // namespace vx
