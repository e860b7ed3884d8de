#pragma once
// An action run once a window has painted its first frame.
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <utility>

namespace vx {

// True for a shown top-level window that the platform has exposed: a window
// paints as it is exposed. (Some platforms mark a window mapped as soon as it
// is shown, before that.)
inline bool IsOnScreen(const QWidget* window) {
  const QWindow* handle = window ? window->windowHandle() : nullptr;
  return window && window->isWindow() && window->isVisible() && handle && handle->isExposed();
}

// Runs an action once `widget` has painted its first frame, from the event
// loop after that paint (a queued call, so the frame is finished and sent
// first); a window on screen already has, so the action runs at the next
// turn of the loop. Made with new; it stops watching the widget at that
// paint and deletes itself once the action has been called. Nothing runs
// when the widget goes before it has painted.
class AfterFirstPaint : public QObject {
 public:
  AfterFirstPaint(QWidget* widget, std::function<void()> action) : QObject(widget), action_(std::move(action)) {
    if (IsOnScreen(widget))
      RunSoon();
    else
      widget->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      watched->removeEventFilter(this);
      RunSoon();
    }
    return false;
  }

 private:
  void RunSoon() {
    QTimer::singleShot(0, this, [this] {
      // The action may end the program, open a modal window or delete the
      // widget (and this with it): nothing of this object is used after it.
      const std::function<void()> action = std::exchange(action_, nullptr);
      deleteLater();
      if (action) action();
    });
  }

  std::function<void()> action_;
};

}  // namespace vx
