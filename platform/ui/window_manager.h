#pragma once
// Whether a window manager runs on the display: it draws the frames of
// top-level windows, maximises them and restores them. On a bare virtual
// display (or without a display) a top-level window is exactly where and as
// large as the program puts it.
namespace vx {

// True when a window manager that follows the desktop's common conventions
// announces itself on the X display; false for other platforms (offscreen).
bool WindowManagerRuns();

}  // namespace vx
