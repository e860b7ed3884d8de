#pragma once
// A rectangle drawn with a coloured border (and an optional fill); stored
// windows use it as their outer frame and as a container of other controls.
#include <QColor>
#include <QWidget>

namespace vx {

class ShapeBox : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor)
  Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor)
  Q_PROPERTY(int borderWidth READ borderWidth WRITE setBorderWidth)

 public:
  explicit ShapeBox(QWidget* parent = nullptr);

  QColor borderColor() const { return borderColor_; }
  void setBorderColor(const QColor& color);
  // An invalid colour (the default) leaves the inside transparent.
  QColor fillColor() const { return fillColor_; }
  void setFillColor(const QColor& color);
  int borderWidth() const { return borderWidth_; }
  void setBorderWidth(int width);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor borderColor_{Qt::black};
  QColor fillColor_;
  int borderWidth_ = 1;
};

}  // namespace vx
