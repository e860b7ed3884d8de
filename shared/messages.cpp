/*
 * Sends every message through the module's current message port, first closing any registered busy
 * window. The title is the module caption unless a kind picks a fixed one. The last error dialog's
 * texts are kept here for LastErrorDialogArgs.
 */
#include "shared/messages.h"

#include "platform/ui/message_port.h"
#include "shared/module_values.h"

namespace vx {
namespace {
ErrorDialogArgs g_errorDialogArgs;
BusyWindowCloser g_busyCloser = nullptr;
}  // namespace

void ShowMessage(const std::string& text, std::optional<int> kind) {
  // This runs even for an empty text, so such a call still closes the busy window.
  if (g_busyCloser) g_busyCloser();
  if (text.empty()) return;
  std::string title = Module().messageCaption;
  MessageIcon icon = MessageIcon::Information;
  if (kind) {
    switch (*kind) {
      case 1: title = "警告"; icon = MessageIcon::Warning; break;
      case 2: title = "错误"; icon = MessageIcon::Error; break;
      default: title = "提示"; break;
    }
  }
  CurrentMessagePort().messageBox(title, text, icon);
}

int AskConfirm(const std::string& question) {
  return CurrentMessagePort().confirmBox(Module().messageCaption, question) ? 1 : 0;
}

void ShowErrorDialog(const std::string& message, const std::string& details) {
  if (message.empty()) return;
  g_errorDialogArgs = {message, details};
  CurrentMessagePort().errorDialog(message, details);
}

const ErrorDialogArgs& LastErrorDialogArgs() { return g_errorDialogArgs; }

void SetBusyWindowCloser(BusyWindowCloser closer) { g_busyCloser = closer; }

}  // namespace vx
