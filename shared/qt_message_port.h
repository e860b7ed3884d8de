#pragma once
// The message port of a running program: real, topmost boxes, and the error
// dialog as a modal MessageDialog. Each deliverable installs it once its
// QApplication exists. Without a QApplication it writes to standard error and
// declines questions instead of showing anything.
#include <optional>
#include <string>

#include "platform/ui/message_port.h"

class QWidget;

namespace vx {

class QtMessagePort : public MessagePort {
 public:
  void messageBox(const std::string& title, const std::string& text, MessageIcon icon) override;
  bool confirmBox(const std::string& title, const std::string& text) override;
  void errorDialog(const std::string& message, const std::string& details) override;
};

// Makes the Qt port this module's default port.
void InstallQtMessagePort();

// An input box asking for a number: the prompt, the preset value and the
// buttons "确定" and "取消"; the number, or nullopt when the user cancels
// (and without a QApplication).
std::optional<double> AskNumberInBox(QWidget* parent, const std::string& title,
                                     const std::string& prompt, double preset);

}  // namespace vx
