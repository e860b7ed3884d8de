/*
 * Draws arrow icons in memory and hands them out as PNG bytes for a direction code. DrawArrow
 * paints one filled polygon into a transparent 24 x 24 image and encodes it. ArrowPicture keeps
 * the four rotations in function-local statics.
 */
#include "desktop/arrow_picture.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QTransform>

namespace vx {
namespace {

constexpr int kSide = 24;

// The right-pointing arrow turned by `degrees` about the picture's centre.
std::string DrawArrow(int degrees) {
  QImage image(kSide, kSide, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(kSide / 2.0, kSide / 2.0);
  // On screen a positive angle turns clockwise, so 90 points the arrow down and -90 up.
  painter.rotate(degrees);
  // The polygon spans x from -10 to 11 and y from -9 to 9 around the centre, within the half side
  // of 12 pixels.
  const QPolygonF arrow({{-10, -3}, {2, -3}, {2, -9}, {11, 0}, {2, 9}, {2, 3}, {-10, 3}});
  painter.setPen(QPen(QColor(30, 90, 160), 1));
  painter.setBrush(QColor(60, 130, 210));
  painter.drawPolygon(arrow);
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // Encoded through a QBuffer into the byte array, with no file involved.
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

}  // namespace

std::string ArrowPicture(const std::string& direction) {
  // Drawn once each; the pictures never change during a run.
  static const std::string up = DrawArrow(-90), down = DrawArrow(90), left = DrawArrow(180),
                           right = DrawArrow(0);
  if (direction == "1") return up;
  if (direction == "2") return down;
  if (direction == "3") return left;
  return right;
}

}  // namespace vx
