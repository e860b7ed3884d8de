#pragma once
// A label that never paints a background: the shape or picture under it shows
// through around the text.
#include <QLabel>

namespace vx {

class TransparentLabel : public QLabel {
  Q_OBJECT

 public:
  explicit TransparentLabel(QWidget* parent = nullptr);
};

}  // namespace vx
