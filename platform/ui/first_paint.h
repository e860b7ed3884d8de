#pragma once
// A window's first frame on screen: an action run once it is painted, and a
// wait for it.
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>

namespace vx {

// True for a shown top-level window that the platform has exposed: a window
// paints as it is exposed. (Some platforms mark a window mapped as soon as it
// is shown, before that.)
inline bool IsOnScreen(const QWidget* window) {
  const QWindow* handle = window ? window->windowHandle() : nullptr;
  return window && window->isWindow() && window->isVisible() && handle && handle->isExposed();
}

// Runs an action once `widget` has painted its first frame, from the event
// loop after that paint; a window on screen already has, so the action runs
// at the next turn of the loop.
class AfterFirstPaint : public QObject {
 public:
  AfterFirstPaint(QObject* widget, std::function<void()> action) : QObject(widget), action_(std::move(action)) {
    if (IsOnScreen(qobject_cast<QWidget*>(widget)))
      QTimer::singleShot(0, std::exchange(action_, nullptr));
    else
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
// on screen already. Input meanwhile waits for later.
inline void WaitForFirstFrame(QWidget* window, int limitMs = 500) {
  if (!window || !window->isVisible() || IsOnScreen(window)) return;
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
