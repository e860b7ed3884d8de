#pragma once
// The error dialog of failed writes: the message, a details pane that the
// "详细 >>" button folds out (the failed statement), "确定(&O)" and a button that
// ends the program. Built from the stored window "MessageDialog".
#include <QObject>
#include <QRect>
#include <memory>
#include <string>

#include "platform/ui/window_frame.h"

class QDialog;
class QPushButton;

namespace vx {

inline constexpr int kMessageDialogCollapsedHeight = 186;
inline constexpr int kMessageDialogExpandedHeight = 311;

// The height after a press of the details button: from the expanded height
// back to the collapsed one, from any other height to the expanded one.
int ToggledMessageDialogHeight(int currentHeight);

struct MessageDialogGeometry {
  FrameGeometry frame;
  QRect details;  // 编辑框2, inside the background panel
};
// The frame layout followed by: details height := background height − details
// top − details left. A result below zero means the details box is hidden.
MessageDialogGeometry LayoutMessageDialog(int width, int height,
                                          const MessageDialogGeometry& current);

class MessageDialog : public QObject {
  Q_OBJECT

 public:
  // Loads the window at its design size (details folded in), shows the texts
  // and gives 按钮1 the default mark and the focus.
  MessageDialog(const std::string& message, const std::string& details);
  ~MessageDialog() override;

  // nullptr when the stored window could not be loaded.
  QDialog* window() const { return window_.get(); }
  // Runs the dialog modally; returns when it closes.
  void exec();

  // Fits the frame and the details box to the window's current size.
  void layout();
  // The "详细 >>" step.
  void toggleDetails();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void moveDefault(QPushButton* from, int key);

  std::unique_ptr<QDialog> window_;
  QPushButton* buttons_[3] = {nullptr, nullptr, nullptr};  // 按钮3, 按钮1, 按钮2
};

}  // namespace vx
