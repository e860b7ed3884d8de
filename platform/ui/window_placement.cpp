/*
 * Picks the window the user is working in and moves a new window so it sits centred over another
 * window, or over the screen's middle, kept inside that screen's available area. The two functions
 * work independently; a caller may pass WindowInUse's result as `over`.
 */
#include "platform/ui/window_placement.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace vx {

QWidget* WindowInUse() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return QApplication::activeWindow();
}

void CentreOver(QWidget* window, QWidget* over, QSize frame) {
  if (!window) return;
  QScreen* screen = over ? over->screen() : window->screen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QSize size = window->size();
  const QRect around = over ? over->window()->geometry() : area;
  const QPoint at = around.center() - QPoint(size.width() / 2, size.height() / 2);
  // Example: area x from 0 to 1919, window 400 wide, frame width 10: right = 1919 − 400 − 10 =
  // 1509, so x is kept within 0..1509. A window wider than the area gets the area's left edge
  // through std::max.
  const int right = area.right() - size.width() - frame.width();
  const int bottom = area.bottom() - size.height() - frame.height();
  window->move(std::clamp(at.x(), area.left(), std::max(area.left(), right)),
               std::clamp(at.y(), area.top(), std::max(area.top(), bottom)));
}

}  // namespace vx
