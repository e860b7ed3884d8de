/*
 * Keeps at most one splash window in a guarded pointer. Opening closes any earlier one, loads the
 * stored form, fixes its size, sets its bar colours and centres it. It then pumps events so the
 * window paints before the long start-up work. The bar's two colours are stored as widget
 * properties and rebuilt into a single style sheet whenever either one changes.
 */
#include "desktop/splash_window.h"

#include <QApplication>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QWidget>

#include "platform/ui/form_loader.h"

namespace vx {
namespace {

// QPointer turns null when the window is destroyed, and it is deleted on close, so
// IsSplashWindowOpen and SplashProgressBar treat a closed window as gone.
QPointer<QWidget>& Splash() {
  static QPointer<QWidget> splash;
  return splash;
}

// The two colours live in one style sheet so that setting one keeps the other.
void ApplyColours(QProgressBar* bar) {
  // A property that was never set gives an invalid QColor, and that colour's rule is left out of
  // the sheet.
  const QColor back = bar->property("vxBackColour").value<QColor>();
  const QColor fill = bar->property("vxBarColour").value<QColor>();
  QString sheet;
  if (back.isValid())
    sheet += QString("QProgressBar { background-color: %1; border: 1px solid #7f9db9; }")
                 .arg(back.name());
  if (fill.isValid()) sheet += QString("QProgressBar::chunk { background-color: %1; }").arg(fill.name());
  bar->setStyleSheet(sheet);
}

void SplashWindowCreated(QWidget* splash) {
  if (auto* bar = FindComponentAs<QProgressBar>(splash, "进度条1")) {
    // Both colours as SetProgressBackColour and SetProgressBarColour give
    // them, the style sheet made once.
    bar->setProperty("vxBackColour", QColor(0xFF, 0xFF, 0xFF));
    bar->setProperty("vxBarColour", QColor(0x00, 0x80, 0x00));
    ApplyColours(bar);
  }
}

}  // namespace

void SetProgressBackColour(QProgressBar* bar, const QColor& colour) {
  if (!bar) return;
  bar->setProperty("vxBackColour", colour);
  ApplyColours(bar);
}

void SetProgressBarColour(QProgressBar* bar, const QColor& colour) {
  if (!bar) return;
  bar->setProperty("vxBarColour", colour);
  ApplyColours(bar);
}

void OpenSplashWindow(QWidget* parent) {
  CloseSplashWindow();
  QWidget* splash = LoadForm("SplashWindow", parent);
  if (!splash) return;
  splash->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  splash->setAttribute(Qt::WA_DeleteOnClose);
  splash->setFixedSize(419, 110);
  SplashWindowCreated(splash);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    splash->move(area.center() - QPoint(419 / 2, 110 / 2));
  }
  Splash() = splash;
  splash->show();
  // Lets the window paint before the caller's work blocks the event loop.
  QApplication::processEvents();
}

void CloseSplashWindow() {
  if (QWidget* splash = Splash()) {
    Splash() = nullptr;
    splash->close();
  }
}

bool IsSplashWindowOpen() { return !Splash().isNull(); }

QProgressBar* SplashProgressBar() {
  QWidget* splash = Splash();
  return splash ? FindComponentAs<QProgressBar>(splash, "进度条1") : nullptr;
}

}  // namespace vx
