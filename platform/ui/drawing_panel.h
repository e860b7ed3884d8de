#pragma once
// A plain panel that holds other controls, optionally filled with a colour.
#include <QColor>
#include <QWidget>

namespace vx {

class DrawingPanel : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)

 public:
  explicit DrawingPanel(QWidget* parent = nullptr);

  QColor backgroundColor() const { return background_; }
  // An invalid colour leaves the panel transparent.
  void setBackgroundColor(const QColor& color);

 private:
  QColor background_;
};

}  // namespace vx
