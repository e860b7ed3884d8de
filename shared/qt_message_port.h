#pragma once
// The message port of a running program: real, topmost boxes, and the error
// dialog as a modal MessageDialog. Each deliverable installs it once its
// QApplication exists. Without a QApplication it writes to standard error and
// declines questions instead of showing anything.
#include "platform/ui/message_port.h"

namespace vx {

class QtMessagePort : public MessagePort {
 public:
  void messageBox(const std::string& title, const std::string& text, MessageIcon icon) override;
  bool confirmBox(const std::string& title, const std::string& text) override;
  void errorDialog(const std::string& message, const std::string& details) override;
};

// Makes the Qt port this module's default port.
void InstallQtMessagePort();

}  // namespace vx
