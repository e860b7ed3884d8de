#pragma once
// The main window's size and place on the screen. Its design size 780 x 588
// is the window's outer size, frame included: the window may not be made
// smaller than that nor larger than the screen, and its layout measures its
// size the same way. A window manager adds the frame (title bar, borders)
// around the area Qt sizes, so the limits of that area are the outer limits
// less the frame, known once the manager has framed the window. The rules are
// plain functions; BindMainWindowGeometry applies them to the loaded window.
#include "desktop/main_window_layout.h"

class QMainWindow;

namespace vx {

// The widths a window manager's frame adds on each side (0 without one).
struct FrameMargins {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const FrameMargins&) const = default;
};

// The smallest and largest size of the window's inner area.
struct InnerSizeLimits {
  int minimumWidth = 0;
  int minimumHeight = 0;
  int maximumWidth = 0;
  int maximumHeight = 0;
  bool operator==(const InnerSizeLimits&) const = default;
};

// The outer size at least the design size, turned into the smallest size of
// the inner area. The inner area is at most as large as the screen: a
// maximised window fills the screen's free area whatever frame the manager
// draws then (managers drop or keep borders when they maximise), so the
// frame is not taken off there. The largest size is never below the
// smallest one (a screen smaller than the design size).
InnerSizeLimits MainWindowSizeLimits(const FrameMargins& frame, int screenWidth,
                                     int screenHeight);

// The outer size of a window whose inner area is `innerWidth` x `innerHeight`.
int OuterWidth(int innerWidth, const FrameMargins& frame);
int OuterHeight(int innerHeight, const FrameMargins& frame);

// Where the window stands when it is not maximised: a frame of the design
// size in the middle of the screen's free area, its top-left corner never
// above or left of that area, so that the title bar can always be reached.
ComponentRect RestoredFrameRect(const ComponentRect& available);

// `frame` moved and, where it is larger, shrunk so that it lies within
// `available` (unchanged when it already does).
ComponentRect FitFrameInto(const ComponentRect& frame, const ComponentRect& available);

// The inner area of a window whose frame stands at `frame`.
ComponentRect InnerRectOf(const ComponentRect& frame, const FrameMargins& margins);

// Keeps the window's size limits in step with its frame (once a window
// manager has framed it, and whenever the frame changes), lays the window out
// again when its outer size changes that way, and brings a window that is
// restored from maximised back within the screen.
void BindMainWindowGeometry(QMainWindow* window);

// Shows the window maximised. Its restored place is set first: under a
// window manager a frame of the design size in the middle of the screen;
// without one, where nobody maximises, the screen's free area itself.
void ShowMainWindowMaximised(QMainWindow* window);

}  // namespace vx
