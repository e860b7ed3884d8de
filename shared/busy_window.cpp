#include "shared/busy_window.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <iostream>

#include "platform/ui/form_loader.h"
#include "shared/messages.h"

namespace vx {
namespace {

// The stored window is loaded once and kept, hidden, between saves: building
// it costs more than the rest of a save on a server close by.
QPointer<QWidget> g_busyWindow;
bool g_shown = false;

// The destroy step of the busy window: the window goes off screen.
void EnableRememberedButton() {
  BusyButtons& b = busyButtons();
  QWidget* button = b.selector == 1 ? b.first.data() : b.selector == 2 ? b.second.data() : nullptr;
  if (button) button->setEnabled(true);
}

void WentOffScreen() {
  if (!g_shown) return;
  g_shown = false;
  EnableRememberedButton();
}

// Whichever way the window leaves the screen (closed by its owner, closed
// by the user, destroyed), the remembered button is enabled again; a window
// that only hides for a moment (while its flags change) stays open.
class OffScreenWatcher : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Close) WentOffScreen();
    return QObject::eventFilter(watched, event);
  }
};

QWidget* CreateBusyWindow() {
  std::string error;
  QWidget* w = LoadForm("BusyWindow", nullptr, &error);
  if (!w) {
    std::cerr << "BusyWindow: " << error << std::endl;
    return nullptr;
  }
  w->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  // It only informs; the window the user works in keeps the focus.
  w->setAttribute(Qt::WA_ShowWithoutActivating);
  w->installEventFilter(new OffScreenWatcher(w));
  QObject::connect(w, &QObject::destroyed, [] { WentOffScreen(); });
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
  }
  return w;
}

void ShowTheWindow() {
  if (!g_busyWindow) g_busyWindow = CreateBusyWindow();
  if (!g_busyWindow) return;
  g_shown = true;
  g_busyWindow->show();
  // The long step that follows keeps the event loop from painting it.
  g_busyWindow->repaint();
}

}  // namespace

BusyButtons& busyButtons() {
  static BusyButtons buttons;
  return buttons;
}

void ShowBusyWindow(QWidget* first, QWidget* second) {
  SetBusyWindowCloser(&CloseBusyWindow);
  BusyButtons& b = busyButtons();
  b.selector = 0;
  if (first) {
    b.first = first;
    first->setEnabled(false);
    b.selector = 1;
    ShowTheWindow();
  }
  if (second) {
    b.second = second;
    second->setEnabled(false);
    b.selector = 2;
    ShowTheWindow();
  }
}

void CloseBusyWindow() {
  if (g_busyWindow && g_shown) g_busyWindow->hide();
  WentOffScreen();
}

QWidget* OpenBusyWindow() { return g_shown ? g_busyWindow.data() : nullptr; }

void ReleaseBusyWindow() {
  CloseBusyWindow();
  delete g_busyWindow.data();
}

}  // namespace vx
