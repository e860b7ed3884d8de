/*
 * Loads a framed dialog from the embedded form, binds its window frame and checks what binding
 * does. The frame, title bar, close button and background are fitted to the dialog's size. The
 * window loses its system frame, and the frame gets a fixed border colour. The empty title and the
 * picture-less close button are filled in. Synthetic mouse events on the title bar move the
 * window, and a queued click on the close button ends a modal call.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

#include "platform/ui/form_loader.h"
#include "platform/ui/picture_button.h"
#include "platform/ui/shape_box.h"
#include "platform/ui/window_frame.h"
#include "tests/support/gui_test_app.h"

namespace vx {
namespace {

// A framed window as stored windows carry it; the close button has no
// pictures of its own and the frame a colour of its own.
const char* kFramedForm = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <widget class="QDialog" name="框窗">
  <property name="geometry"><rect><x>0</x><y>0</y><width>500</width><height>300</height></rect></property>
  <property name="windowTitle"><string>床位调整</string></property>
  <widget class="VxShapeBox" name="界面外形父窗">
   <property name="geometry"><rect><x>2</x><y>2</y><width>100</width><height>100</height></rect></property>
   <property name="borderColor"><color><red>0</red><green>0</green><blue>0</blue></color></property>
   <widget class="QLabel" name="界面外形标题">
    <property name="geometry"><rect><x>1</x><y>1</y><width>50</width><height>15</height></rect></property>
   </widget>
   <widget class="VxPictureButton" name="界面外形关闭">
    <property name="geometry"><rect><x>60</x><y>1</y><width>15</width><height>15</height></rect></property>
   </widget>
   <widget class="VxDrawingPanel" name="界面外形背景">
    <property name="geometry"><rect><x>1</x><y>16</y><width>90</width><height>80</height></rect></property>
   </widget>
  </widget>
 </widget>
</ui>
)";

// qobject_cast yields null when the form's root is not a QDialog, so binding is skipped and the
// caller's ASSERT_TRUE fails rather than crashing; the unique_ptr deletes the dialog at the end of
// each test.
std::unique_ptr<QDialog> LoadFramed() {
  std::unique_ptr<QDialog> w(qobject_cast<QDialog*>(LoadFormFromBytes(kFramedForm)));
  if (w) BindWindowFrame(w.get());
  return w;
}

void SendMouse(QWidget* target, QEvent::Type type, QPoint local, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
  // The global position is derived from the local one, so a handler working in global coordinates
  // sees a matching pair; sendEvent delivers at once, with no event loop running.
  QMouseEvent e(type, QPointF(local), QPointF(target->mapToGlobal(local)), button, buttons,
                Qt::NoModifier);
  QApplication::sendEvent(target, &e);
}

TEST(WindowFrame, BindingFitsColoursAndMakesFrameless) {
  auto w = LoadFramed();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
  // The stored 100 x 100 frame is refitted to the 500 x 300 dialog: 500 - 2 - 2 = 496 wide, and
  // the close button sits at 496 - 15 - 1 = 480, its 1-pixel top margin reused on the right; the
  // title fills 1 to 480 and the background is 494 x (296 - 16 - 1).
  EXPECT_EQ(FindComponent(w.get(), kFrameShapeName)->geometry(), QRect(2, 2, 496, 296));
  EXPECT_EQ(FindComponent(w.get(), kFrameCloseName)->geometry(), QRect(480, 1, 15, 15));
  EXPECT_EQ(FindComponent(w.get(), kFrameTitleName)->geometry(), QRect(1, 1, 479, 15));
  EXPECT_EQ(FindComponent(w.get(), kFrameBackgroundName)->geometry(), QRect(1, 16, 494, 279));
  // The form stores black, so this colour comes from binding, not from the form.
  EXPECT_EQ(FindComponentAs<ShapeBox>(w.get(), kFrameShapeName)->borderColor(),
            QColor(42, 102, 201));
  // An empty title bar shows the window's title.
  EXPECT_EQ(FindComponentAs<QLabel>(w.get(), kFrameTitleName)->text(), QStringLiteral("床位调整"));
  // The close button gets the standard pictures when the form gave none.
  auto* close = FindComponentAs<PictureButton>(w.get(), kFrameCloseName);
  EXPECT_FALSE(close->picture(PictureButton::Picture::Normal).isNull());
}

TEST(WindowFrame, TooSmallWindowCountsNegativeSizesAsZero) {
  auto w = LoadFramed();
  ASSERT_TRUE(w);
  // At 3 x 3 the plain layout gives the frame -1 x -1; this widget-level call must clamp such
  // sizes to zero before applying them.
  w->resize(3, 3);
  LayoutWindowFrame(w.get());
  EXPECT_EQ(FindComponent(w.get(), kFrameShapeName)->size(), QSize(0, 0));
  EXPECT_EQ(FindComponent(w.get(), kFrameTitleName)->width(), 0);
}

TEST(WindowFrame, TitleDragsWithLeftOrRightButton) {
  for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
    SCOPED_TRACE(button == Qt::LeftButton ? "left" : "right");
    // A fresh window for each button, so one pass's move does not shift the next pass's start.
    auto w = LoadFramed();
    ASSERT_TRUE(w);
    w->move(100, 100);
    w->show();
    QWidget* title = FindComponent(w.get(), kFrameTitleName);
    const QPoint start = w->pos();
    // Press at 10,5 and move to 40,25 on the title: the window has to move by the same 30,20.
    SendMouse(title, QEvent::MouseButtonPress, QPoint(10, 5), button, button);
    SendMouse(title, QEvent::MouseMove, QPoint(40, 25), Qt::NoButton, button);
    SendMouse(title, QEvent::MouseButtonRelease, QPoint(40, 25), button, Qt::NoButton);
    // Offscreen there is no system move: the window follows the mouse itself.
    EXPECT_EQ(w->pos(), start + QPoint(30, 20));
    // A move without a button held does nothing.
    SendMouse(title, QEvent::MouseMove, QPoint(80, 80), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(w->pos(), start + QPoint(30, 20));
  }
}

TEST(WindowFrame, MiddleButtonDoesNotDrag) {
  auto w = LoadFramed();
  ASSERT_TRUE(w);
  w->move(100, 100);
  w->show();
  QWidget* title = FindComponent(w.get(), kFrameTitleName);
  const QPoint start = w->pos();
  SendMouse(title, QEvent::MouseButtonPress, QPoint(10, 5), Qt::MiddleButton, Qt::MiddleButton);
  SendMouse(title, QEvent::MouseMove, QPoint(40, 25), Qt::NoButton, Qt::MiddleButton);
  EXPECT_EQ(w->pos(), start);
}

TEST(WindowFrame, CloseButtonEndsTheModalCall) {
  auto w = LoadFramed();
  ASSERT_TRUE(w);
  // The click is queued with a zero timeout so it runs inside the event loop exec starts; a direct
  // click before exec would leave exec waiting.
  QTimer::singleShot(0, [&] { FindComponentAs<PictureButton>(w.get(), kFrameCloseName)->click(); });
  EXPECT_EQ(w->exec(), QDialog::Rejected);
  EXPECT_FALSE(w->isVisible());
}

}  // namespace
}  // namespace vx
