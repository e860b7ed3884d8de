#pragma once
// The system's messages: plain boxes, OK/Cancel questions and the error
// dialog of failed writes, all through the module's message port.
#include <optional>
#include <string>

namespace vx {

// kind: 0 "提示", 1 "警告", 2 "错误", any other value "提示"; without a kind
// the module's message caption is the title. Closes the module's busy window
// first; an empty text shows nothing.
void ShowMessage(const std::string& text, std::optional<int> kind = std::nullopt);

// OK/Cancel question titled with the message caption: 1 for OK, 0 otherwise.
int AskConfirm(const std::string& question);

// The error dialog (message, details pane, quit button); empty message: nothing.
void ShowErrorDialog(const std::string& message, const std::string& details);

// The texts the last ShowErrorDialog handed to its dialog.
struct ErrorDialogArgs {
  std::string message;
  std::string details;
};
const ErrorDialogArgs& LastErrorDialogArgs();

// Set by the module that owns a busy window: closes it (and so re-enables the
// button it disabled). ShowMessage calls it before anything else.
using BusyWindowCloser = void (*)();
void SetBusyWindowCloser(BusyWindowCloser closer);

}  // namespace vx
