#pragma once
// The self-drawn frame of the system's windows (all but the desktop's main
// window): no system border or caption, but four controls of their own:
//   界面外形父窗  shape box, the outer frame
//   界面外形标题  label in the frame, the title bar; the left or right mouse
//                button on it drags the window
//   界面外形关闭  picture button in the frame; a click closes the window
//   界面外形背景  drawing panel in the frame, parent of all content
// A framed window calls BindWindowFrame once when it is created.
#include <QColor>
#include <QRect>

class QWidget;

namespace vx {

inline constexpr const char* kFrameShapeName = "界面外形父窗";
inline constexpr const char* kFrameTitleName = "界面外形标题";
inline constexpr const char* kFrameCloseName = "界面外形关闭";
inline constexpr const char* kFrameBackgroundName = "界面外形背景";

// The frame's colour.
QColor WindowFrameColor();

// Places of the four frame controls (each relative to its own parent).
struct FrameGeometry {
  QRect frame;
  QRect title;
  QRect close;
  QRect background;
};

// Fits the frame to a window of client size width x height, from the controls'
// current places:
//   frame:      width := W − 2·left, height := H − 2·top
//   background: width := frame width − 2·left, height := frame height − top − left
//   close:      left := frame width − its width − its top (right margin = top margin)
//   title:      width := close left − its own left
// Widths and heights may come out negative for a window that is too small;
// whoever applies them counts a negative size as zero.
FrameGeometry LayoutWindowFrame(int width, int height, const FrameGeometry& current);

// Reads the four controls of `window`; false when one is missing.
bool ReadWindowFrame(const QWidget* window, FrameGeometry* out);
// Puts the four controls at the given places (negative sizes as zero).
void ApplyWindowFrame(QWidget* window, const FrameGeometry& geometry);
// Fits the frame of `window` to its current size; nothing when it has no frame.
void LayoutWindowFrame(QWidget* window);

// Makes `window` frameless, binds the title drag (left and right button) and
// the close button, colours the frame, gives the close button its standard
// pictures when the form gave it none, and fits the frame once.
void BindWindowFrame(QWidget* window);

}  // namespace vx
