#pragma once
// Runs an action once a widget has painted its first frame: after that paint,
// from the event loop. Installed on the widget as an event filter, owned by
// it. For measuring how long a window takes to reach the screen.
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <QWindow>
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

// Returns once the shown top-level `window` has painted its first frame, or
// after `limitMs` (a window the platform never exposes); at once when it is
// on screen already (exposed: a window paints as it is exposed; some
// platforms mark a window mapped as soon as it is shown, before that).
// Input meanwhile waits for later.
inline void WaitForFirstFrame(QWidget* window, int limitMs = 500) {
  const QWindow* handle = window ? window->windowHandle() : nullptr;
  if (!window || !window->isVisible() || (handle && handle->isExposed())) return;
  class QuitOnPaint : public QObject {
   public:
    QuitOnPaint(QObject* watched, QEventLoop* loop) : loop_(loop) { watched->installEventFilter(this); }

   protected:
    bool eventFilter(QObject*, QEvent* event) override {
      // The loop ends once the whole frame is painted and sent, and what the
      // paint set off has run.
      if (event->type() == QEvent::Paint) QTimer::singleShot(0, loop_, &QEventLoop::quit);
      return false;
    }

   private:
    QEventLoop* loop_;
  };
  QEventLoop loop;
  const QuitOnPaint quitOnPaint(window, &loop);
  QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace vx
