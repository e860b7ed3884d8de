/*
 * Makes a label paint no background, so what lies beneath shows through.
 */
#include "platform/ui/transparent_label.h"

namespace vx {

TransparentLabel::TransparentLabel(QWidget* parent) : QLabel(parent) {
  setAutoFillBackground(false);
  setAttribute(Qt::WA_TranslucentBackground);
}

}  // namespace vx
