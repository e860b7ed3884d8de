#include "shared/busy_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <iostream>

#include "platform/ui/form_loader.h"
#include "shared/messages.h"

namespace vx {
namespace {

QPointer<QWidget> g_busyWindow;

// The destroy step of the busy window.
void EnableRememberedButton() {
  BusyButtons& b = busyButtons();
  QWidget* button = b.selector == 1 ? b.first.data() : b.selector == 2 ? b.second.data() : nullptr;
  if (button) button->setEnabled(true);
}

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
  w->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(w, &QObject::destroyed, [] { EnableRememberedButton(); });
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
  }
  return w;
}

void ShowTheWindow() {
  if (!g_busyWindow) g_busyWindow = CreateBusyWindow();
  if (!g_busyWindow) return;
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
  if (g_busyWindow) delete g_busyWindow.data();
}

QWidget* OpenBusyWindow() { return g_busyWindow.data(); }

}  // namespace vx
