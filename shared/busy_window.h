#pragma once
// The small "please wait" window shown while a long step runs. Showing it
// disables the button that started the step; the next ShowMessage of the same
// module destroys it, and destroying it enables that button again.
#include <QPointer>
#include <QWidget>

namespace vx {

// The button the busy window disabled: selector 0 none, 1 `first`, 2 `second`.
// Kept after use, like the rest of the module's values.
struct BusyButtons {
  int selector = 0;
  QPointer<QWidget> first;
  QPointer<QWidget> second;
};
BusyButtons& busyButtons();

// Remembers and disables the given button(s) and shows the busy window (not
// modal, without a parent). Either button may be null. Registers the closer
// that ShowMessage calls.
void ShowBusyWindow(QWidget* first, QWidget* second);
// The usual call: the button just pressed.
inline void ShowBusyWindow(QWidget* pressedButton) { ShowBusyWindow(nullptr, pressedButton); }

// Takes the busy window off screen when it is open (its destroy step
// re-enables the remembered button); nothing otherwise. The window itself is
// kept for the next step (it is loaded once).
void CloseBusyWindow();
// The open busy window, or nullptr.
QWidget* OpenBusyWindow();
// Destroys the kept window: before the code that built it goes away (a
// module library at the end of its call).
void ReleaseBusyWindow();

}  // namespace vx
