#include "desktop/main_window_geometry.h"

#include <QEvent>
#include <QWindowStateChangeEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>
#include <algorithm>

#include "platform/ui/window_manager.h"

namespace vx {
namespace {

ComponentRect RectOf(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

QScreen* ScreenOf(const QWidget* window) {
  QScreen* screen = window ? window->screen() : nullptr;
  return screen ? screen : QGuiApplication::primaryScreen();
}

// What the frame adds on each side; nothing while no manager framed it.
FrameMargins MarginsOf(const QWidget* window) {
  const QRect frame = window->frameGeometry();
  const QRect inner = window->geometry();
  return {std::max(0, inner.left() - frame.left()), std::max(0, inner.top() - frame.top()),
          std::max(0, frame.right() - inner.right()),
          std::max(0, frame.bottom() - inner.bottom())};
}

void ApplySizeLimits(QMainWindow* window, const FrameMargins& margins) {
  const QScreen* screen = ScreenOf(window);
  const QSize size = screen ? screen->size() : QSize(kDesignWidth, kDesignHeight);
  const InnerSizeLimits limits = MainWindowSizeLimits(margins, size.width(), size.height());
  window->setMinimumSize(limits.minimumWidth, limits.minimumHeight);
  window->setMaximumSize(limits.maximumWidth, limits.maximumHeight);
}

// How long a restore must have been quiet before the window is checked.
constexpr int kRestoreSettleMs = 200;

// Follows the frame the window manager puts around the main window.
class FrameWatcher : public QObject {
 public:
  explicit FrameWatcher(QMainWindow* window) : QObject(window), window_(window) {
    settle_.setSingleShot(true);
    settle_.setInterval(kRestoreSettleMs);
    connect(&settle_, &QTimer::timeout, this, [this] { BringRestoredWindowOnScreen(); });
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != window_) return false;
    switch (event->type()) {
      case QEvent::WindowStateChange: {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        if ((change->oldState() & Qt::WindowMaximized) && window_->windowState() == Qt::WindowNoState)
          restoring_ = true;
        FollowFrame();
        break;
      }
      case QEvent::Show:
      case QEvent::Move:
      case QEvent::Resize:
        FollowFrame();
        break;
      default:
        break;
    }
    return false;
  }

 private:
  void FollowFrame() {
    if (window_->isVisible()) {
      const FrameMargins margins = MarginsOf(window_);
      if (!(margins == margins_)) {
        margins_ = margins;
        ApplySizeLimits(window_, margins_);
        // The outer size changed with the frame: the components follow it.
        LayOutMainWindow(window_);
      }
    }
    // The manager restores in several steps (size, then place); the window
    // is checked once they have stopped coming.
    if (restoring_) settle_.start();
  }

  void BringRestoredWindowOnScreen() {
    restoring_ = false;
    if (window_->windowState() != Qt::WindowNoState) return;
    const QScreen* screen = ScreenOf(window_);
    if (!screen) return;
    const ComponentRect frame = RectOf(window_->frameGeometry());
    const ComponentRect fitted = FitFrameInto(frame, RectOf(screen->availableGeometry()));
    if (fitted == frame) return;
    const ComponentRect inner = InnerRectOf(fitted, margins_);
    window_->setGeometry(inner.left, inner.top, inner.width, inner.height);
  }

  QMainWindow* window_;
  FrameMargins margins_;
  bool restoring_ = false;
  QTimer settle_;
};

}  // namespace

InnerSizeLimits MainWindowSizeLimits(const FrameMargins& frame, int screenWidth,
                                     int screenHeight) {
  InnerSizeLimits limits;
  limits.minimumWidth = std::max(0, kDesignWidth - frame.left - frame.right);
  limits.minimumHeight = std::max(0, kDesignHeight - frame.top - frame.bottom);
  limits.maximumWidth = std::max(limits.minimumWidth, screenWidth);
  limits.maximumHeight = std::max(limits.minimumHeight, screenHeight);
  return limits;
}

int OuterWidth(int innerWidth, const FrameMargins& frame) {
  return innerWidth + frame.left + frame.right;
}

int OuterHeight(int innerHeight, const FrameMargins& frame) {
  return innerHeight + frame.top + frame.bottom;
}

ComponentRect RestoredFrameRect(const ComponentRect& available) {
  return {available.left + std::max(0, (available.width - kDesignWidth) / 2),
          available.top + std::max(0, (available.height - kDesignHeight) / 2), kDesignWidth,
          kDesignHeight};
}

ComponentRect FitFrameInto(const ComponentRect& frame, const ComponentRect& available) {
  ComponentRect fitted = frame;
  fitted.width = std::min(frame.width, available.width);
  fitted.height = std::min(frame.height, available.height);
  fitted.left = std::clamp(frame.left, available.left, available.left + available.width - fitted.width);
  fitted.top = std::clamp(frame.top, available.top, available.top + available.height - fitted.height);
  return fitted;
}

ComponentRect InnerRectOf(const ComponentRect& frame, const FrameMargins& margins) {
  return {frame.left + margins.left, frame.top + margins.top,
          std::max(0, frame.width - margins.left - margins.right),
          std::max(0, frame.height - margins.top - margins.bottom)};
}

void BindMainWindowGeometry(QMainWindow* window) {
  if (!window) return;
  ApplySizeLimits(window, FrameMargins{});
  if (WindowManagerRuns()) {
    // Placed by its frame before the window exists on the display, so that
    // the manager puts the frame, not the inner area, where it is asked to:
    // this is also where the window comes back to when it is restored.
    const QScreen* screen = ScreenOf(window);
    if (screen) {
      const ComponentRect place = RestoredFrameRect(RectOf(screen->availableGeometry()));
      window->resize(place.width, place.height);
      window->move(place.left, place.top);
    }
  }
  window->installEventFilter(new FrameWatcher(window));
}

void ShowMainWindowMaximised(QMainWindow* window) {
  if (!window) return;
  if (WindowManagerRuns()) {
    // The manager keeps the smallest size while it maximises, and the
    // frame's share of it is known only once the window is framed (the
    // limits follow then): until then no smallest size holds.
    window->setMinimumSize(0, 0);
  } else if (const QScreen* screen = ScreenOf(window)) {
    // Nobody maximises: the screen's free area gives the same size.
    window->setGeometry(screen->availableGeometry());
  }
  window->showMaximized();
}

}  // namespace vx
