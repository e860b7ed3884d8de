#pragma once
// Runs an action once a widget has painted its first frame: after that paint,
// from the event loop. Installed on the widget as an event filter, owned by
// it. For measuring how long a window takes to reach the screen.
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <functional>

namespace vx {

class AfterFirstPaint : public QObject {
 public:
  AfterFirstPaint(QObject* widget, std::function<void()> action) : QObject(widget), action_(std::move(action)) {
    widget->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && action_) {
      QTimer::singleShot(0, std::exchange(action_, nullptr));
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> action_;
};

}  // namespace vx
