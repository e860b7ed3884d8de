#pragma once
// Every box the system shows goes through one port. The desktop and the
// library install the Qt port (real, topmost boxes); tests install a
// ScriptedMessagePort that records what would have been shown and answers
// questions from a script, so no test ever waits on a real box.
#include <deque>
#include <string>
#include <vector>

namespace vx {

enum class MessageIcon { Information, Warning, Error, Question };

class MessagePort {
 public:
  virtual ~MessagePort() = default;
  // An OK box; returns when it is closed.
  virtual void messageBox(const std::string& title, const std::string& text, MessageIcon icon) = 0;
  // An OK/Cancel question; true for OK.
  virtual bool confirmBox(const std::string& title, const std::string& text) = 0;
  // The error dialog with its details pane; returns when it is closed (its
  // quit button ends the program instead).
  virtual void errorDialog(const std::string& message, const std::string& details) = 0;
};

// The port in use; SetMessagePort(nullptr) goes back to the installed default.
MessagePort& CurrentMessagePort();
void SetMessagePort(MessagePort* port);
// The default port of this module (the Qt port once the UI has started).
void SetDefaultMessagePort(MessagePort* port);

// Records every call; answers questions from `answers` (OK when it runs out,
// unless `defaultAnswer` says otherwise).
class ScriptedMessagePort : public MessagePort {
 public:
  struct Entry {
    std::string what;  // "message", "confirm" or "error"
    std::string title;
    std::string text;
    MessageIcon icon = MessageIcon::Information;
    std::string details;
  };
  std::vector<Entry> entries;
  std::deque<bool> answers;
  bool defaultAnswer = true;

  void messageBox(const std::string& title, const std::string& text, MessageIcon icon) override;
  bool confirmBox(const std::string& title, const std::string& text) override;
  void errorDialog(const std::string& message, const std::string& details) override;
};

// Installs a port for the lifetime of the guard (tests).
class ScopedMessagePort {
 public:
  explicit ScopedMessagePort(MessagePort& port) { SetMessagePort(&port); }
  ~ScopedMessagePort() { SetMessagePort(nullptr); }
  ScopedMessagePort(const ScopedMessagePort&) = delete;
  ScopedMessagePort& operator=(const ScopedMessagePort&) = delete;
};

}  // namespace vx
