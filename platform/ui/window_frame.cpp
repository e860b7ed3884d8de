/*
 * Turns a window into a frameless one that draws its own frame from four named parts it contains:
 * an outer shape, a title, a close button and a background. BindWindowFrame sets up colour, title
 * text, dragging and closing, then lays the parts out. Layout reads the parts' current rectangles,
 * derives new sizes from the window size and their existing offsets, and writes them back with
 * negative sizes clipped to 0.
 */
#include "platform/ui/window_frame.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "platform/ui/form_loader.h"
#include "platform/ui/picture_button.h"
#include "platform/ui/shape_box.h"

namespace vx {
namespace {

// Drags the window by its title. The window system moves it when it can
// (startSystemMove); otherwise the window follows the mouse here.
class TitleDragger : public QObject {
 public:
  // Parented to the title, so it is deleted with it; the window is held by a QPointer, so once the
  // window is gone every event passes through.
  TitleDragger(QWidget* title, QWidget* window) : QObject(title), window_(window) {}

  bool eventFilter(QObject*, QEvent* event) override {
    if (!window_) return false;
    switch (event->type()) {
      case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton && e->button() != Qt::RightButton) return false;
        // The window system's own move follows the left button only; with the
        // right button held the window is moved here.
        QWindow* handle = window_->windowHandle();
        // When the system move starts, the press is consumed and no drag state is kept here.
        if (e->button() == Qt::LeftButton && handle && handle->startSystemMove()) return true;
        dragging_ = true;
        pressGlobal_ = e->globalPosition().toPoint();
        // Each move is offset from these saved points, not added up step by step.
        startPos_ = window_->pos();
        return true;
      }
      case QEvent::MouseMove: {
        if (!dragging_) return false;
        auto* e = static_cast<QMouseEvent*>(event);
        // A move with neither button held ends a drag whose release was not seen.
        if (!(e->buttons() & (Qt::LeftButton | Qt::RightButton))) {
          dragging_ = false;
          return false;
        }
        // Pressed at (300,200) with the window at (100,50), a mouse now at (320,210) puts the
        // window at (120,60).
        window_->move(startPos_ + (e->globalPosition().toPoint() - pressGlobal_));
        return true;
      }
      case QEvent::MouseButtonRelease:
        if (!dragging_) return false;
        dragging_ = false;
        return true;
      default:
        return false;
    }
  }

 private:
  QPointer<QWidget> window_;
  bool dragging_ = false;
  QPoint pressGlobal_;
  QPoint startPos_;
};

QRect NonNegative(const QRect& r) {
  return QRect(r.x(), r.y(), std::max(0, r.width()), std::max(0, r.height()));
}

}  // namespace

QColor WindowFrameColor() { return QColor(42, 102, 201); }

// Offsets stay and only sizes follow. For a 400x300 window with the frame at (1,1): frame 398x298.
// With the background at (2,30): 394 wide and 266 high. With a 20-wide close button 4 from the
// top: its left edge is at 374. With the title starting at 6: title width 368.
FrameGeometry LayoutWindowFrame(int width, int height, const FrameGeometry& current) {
  FrameGeometry g = current;
  g.frame.setWidth(width - 2 * g.frame.left());
  g.frame.setHeight(height - 2 * g.frame.top());
  g.background.setWidth(g.frame.width() - 2 * g.background.left());
  g.background.setHeight(g.frame.height() - g.background.top() - g.background.left());
  g.close.moveLeft(g.frame.width() - g.close.width() - g.close.top());
  g.title.setWidth(g.close.left() - g.title.left());
  return g;
}

bool ReadWindowFrame(const QWidget* window, FrameGeometry* out) {
  QWidget* frame = FindComponent(window, kFrameShapeName);
  QWidget* title = FindComponent(window, kFrameTitleName);
  QWidget* close = FindComponent(window, kFrameCloseName);
  QWidget* background = FindComponent(window, kFrameBackgroundName);
  // All four parts must exist; otherwise out is left untouched.
  if (!frame || !title || !close || !background) return false;
  *out = {frame->geometry(), title->geometry(), close->geometry(), background->geometry()};
  return true;
}

void ApplyWindowFrame(QWidget* window, const FrameGeometry& g) {
  // Each part is looked up again, and a missing one is skipped.
  if (QWidget* w = FindComponent(window, kFrameShapeName)) w->setGeometry(NonNegative(g.frame));
  if (QWidget* w = FindComponent(window, kFrameTitleName)) w->setGeometry(NonNegative(g.title));
  if (QWidget* w = FindComponent(window, kFrameCloseName)) w->setGeometry(NonNegative(g.close));
  if (QWidget* w = FindComponent(window, kFrameBackgroundName))
    w->setGeometry(NonNegative(g.background));
}

void LayoutWindowFrame(QWidget* window) {
  FrameGeometry current;
  if (!window || !ReadWindowFrame(window, &current)) return;
  ApplyWindowFrame(window, LayoutWindowFrame(window->width(), window->height(), current));
}

void BindWindowFrame(QWidget* window) {
  if (!window) return;
  // Changing the flags of a shown window hides it; keep it shown.
  const bool wasVisible = window->isVisible();
  window->setWindowFlag(Qt::FramelessWindowHint, true);
  if (wasVisible) window->show();

  if (auto* frame = FindComponentAs<ShapeBox>(window, kFrameShapeName))
    frame->setBorderColor(WindowFrameColor());
  if (QWidget* title = FindComponent(window, kFrameTitleName)) {
    if (auto* label = qobject_cast<QLabel*>(title); label && label->text().isEmpty())
      label->setText(window->windowTitle());
    title->installEventFilter(new TitleDragger(title, window));
  }
  if (auto* close = FindComponentAs<QAbstractButton>(window, kFrameCloseName)) {
    if (auto* pictures = qobject_cast<PictureButton*>(close)) {
      // Standard pictures are set only when the button has no normal picture, so pictures set by
      // the stored window are kept.
      if (pictures->picture(PictureButton::Picture::Normal).isNull()) {
        pictures->setNormalPicture(":/forms/images/frame_close_normal.png");
        pictures->setHoverPicture(":/forms/images/frame_close_hover.png");
        pictures->setPressedPicture(":/forms/images/frame_close_pressed.png");
      }
    }
    QObject::connect(close, &QAbstractButton::clicked, window, &QWidget::close);
  }
  // Lays the parts out for the window's size at the time of binding.
  LayoutWindowFrame(window);
}

}  // namespace vx
