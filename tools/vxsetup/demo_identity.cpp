/*
 * Draws the demo's logo, banner and panel with QPainter on transparent ARGB canvases and returns
 * each as PNG bytes. Every picture is built from gradients, rectangles, an ellipse and a path,
 * with white crosses on blue or teal backgrounds.
 */
#include "tools/vxsetup/demo_identity.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace vx::setup {
namespace {

// Drawn with shapes only: text would need a running GUI application and fonts.
void DrawCross(QPainter& p, QPointF centre, double size, const QColor& color) {
  // The cross is two bars through the centre, each size long and size/3 thick: size 36 gives bars
  // of 12 by 36.
  const double arm = size / 3.0;
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  p.drawRect(QRectF(centre.x() - arm / 2, centre.y() - size / 2, arm, size));
  p.drawRect(QRectF(centre.x() - size / 2, centre.y() - arm / 2, size, arm));
}

std::string Png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  // The string is built from the data pointer and the size, so zero bytes inside the PNG are kept.
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

QImage Canvas(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32);
  // Starting transparent leaves every pixel outside the drawn shapes see-through.
  image.fill(Qt::transparent);
  return image;
}

}  // namespace

std::string DemoLogoPng() {
  QImage image = Canvas(64, 64);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 0, 64);
  g.setColorAt(0, QColor(0x2B, 0x7B, 0xC8));
  g.setColorAt(1, QColor(0x14, 0x4E, 0x8C));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  // A 60-pixel rounded square inset 2 pixels on every side of the 64-pixel canvas.
  p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
  DrawCross(p, QPointF(32, 32), 36, Qt::white);
  p.end();
  return Png(image);
}

std::string DemoBannerPng() {
  QImage image = Canvas(800, 72);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // The gradient runs left to right across the full 800-pixel width.
  QLinearGradient g(0, 0, 800, 0);
  g.setColorAt(0, QColor(0x14, 0x4E, 0x8C));
  g.setColorAt(1, QColor(0x1F, 0x9E, 0x9A));
  p.fillRect(image.rect(), g);
  QPainterPath wave;
  wave.moveTo(0, 56);
  // The wave runs from y 56 at the left edge to y 44 at the right edge and is closed along the
  // bottom. It is filled with white at alpha 40 to lighten the lower band.
  wave.cubicTo(200, 30, 500, 80, 800, 44);
  wave.lineTo(800, 72);
  wave.lineTo(0, 72);
  wave.closeSubpath();
  p.fillPath(wave, QColor(255, 255, 255, 40));
  // Six faint crosses, 40 pixels apart from x 560 to x 760, alternate between y 22 and y 32.
  for (int i = 0; i < 6; ++i) DrawCross(p, QPointF(560 + i * 40, 22 + (i % 2) * 10), 14, QColor(255, 255, 255, 60));
  DrawCross(p, QPointF(36, 36), 40, Qt::white);
  p.end();
  return Png(image);
}

std::string DemoPanelPng() {
  QImage image = Canvas(240, 160);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 0, 160);
  g.setColorAt(0, QColor(0xEE, 0xF5, 0xFB));
  g.setColorAt(1, QColor(0xCF, 0xE3, 0xF4));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawRoundedRect(QRectF(0, 0, 240, 160), 10, 10);
  p.setBrush(QColor(0x2B, 0x7B, 0xC8));
  // A blue disc of radius 50 sits under a white cross of size 56. The cross's half-length of 28
  // keeps its arms inside the disc.
  p.drawEllipse(QPointF(120, 80), 50, 50);
  DrawCross(p, QPointF(120, 80), 56, Qt::white);
  p.end();
  return Png(image);
}

}  // namespace vx::setup
