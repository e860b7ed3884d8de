/*
 * Keeps the chosen colour, and fills the background with it through the palette only while that
 * colour is valid.
 */
#include "platform/ui/drawing_panel.h"

#include <QPalette>

namespace vx {

DrawingPanel::DrawingPanel(QWidget* parent) : QWidget(parent) {}

void DrawingPanel::setBackgroundColor(const QColor& color) {
  background_ = color;
  if (color.isValid()) {
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
  }
  setAutoFillBackground(color.isValid());
}

}  // namespace vx
