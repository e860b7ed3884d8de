#include "platform/ui/shape_box.h"

#include <QPainter>

namespace vx {

ShapeBox::ShapeBox(QWidget* parent) : QWidget(parent) {}

void ShapeBox::setBorderColor(const QColor& color) {
  borderColor_ = color;
  update();
}

void ShapeBox::setFillColor(const QColor& color) {
  fillColor_ = color;
  update();
}

void ShapeBox::setBorderWidth(int width) {
  borderWidth_ = width < 0 ? 0 : width;
  update();
}

void ShapeBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (fillColor_.isValid()) painter.fillRect(rect(), fillColor_);
  // The border is drawn inside the box so that a box over a whole window
  // shows all four edges.
  for (int i = 0; i < borderWidth_; ++i) {
    const QRect edge = rect().adjusted(i, i, -i - 1, -i - 1);
    if (edge.width() < 0 || edge.height() < 0) break;
    painter.setPen(borderColor_);
    painter.drawRect(edge);
  }
}

}  // namespace vx
