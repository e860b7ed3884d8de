#pragma once
// Where a window that another window opens comes up: over the window the
// user works in, and on the screen.
#include <QSize>

class QWidget;

namespace vx {

// The window the user works in: the modal window on top, else the active
// window (nullptr when the program has none).
QWidget* WindowInUse();

// Moves `window` (before it is shown) so that it is centred over the window
// of `over`, or over the middle of the screen without one, and lies wholly
// on that screen with `frame` of room left for a frame a window manager
// draws around it (its title bar included). It centres over the inner
// geometry: the frame of the window below is not always known yet.
void CentreOver(QWidget* window, QWidget* over, QSize frame = QSize());

}  // namespace vx
