#include "desktop/program_hooks.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/os/end_program.h"
#include "platform/ui/first_paint.h"
#include "platform/ui/message_port.h"

namespace vx {
namespace {

class StderrMessagePort : public MessagePort {
 public:
  void messageBox(const std::string& title, const std::string& text, MessageIcon) override {
    std::fprintf(stderr, "message [%s] %s\n", title.c_str(), text.c_str());
  }
  bool confirmBox(const std::string& title, const std::string& text) override {
    std::fprintf(stderr, "question [%s] %s -> cancel\n", title.c_str(), text.c_str());
    return false;
  }
  void errorDialog(const std::string& message, const std::string& details) override {
    std::fprintf(stderr, "error dialog %s\n%s\n", message.c_str(), details.c_str());
  }
};

// The window's content under a caption bar of its own, so the picture shows
// the caption also where no window manager draws one (a virtual display).
QPixmap WindowPicture(QWidget* window) {
  const QPixmap content = window->grab();
  const int bar = 28;
  QPixmap picture(content.width(), content.height() + bar);
  picture.fill(Qt::white);
  QPainter painter(&picture);
  QLinearGradient gradient(0, 0, 0, bar);
  gradient.setColorAt(0, QColor(70, 120, 180));
  gradient.setColorAt(1, QColor(40, 85, 145));
  painter.fillRect(0, 0, picture.width(), bar, gradient);
  painter.setPen(Qt::white);
  QFont font = window->font();
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(QRect(10, 0, picture.width() - 20, bar), Qt::AlignVCenter | Qt::AlignLeft,
                   window->windowTitle());
  painter.drawPixmap(0, bar, content);
  return picture;
}

std::string ScreenshotPath() {
  const char* file = std::getenv("VX_SCREENSHOT");
  return file ? file : "";
}

// Answers each window the start-up opens over the main window the way a user
// who has seen it would: Esc, once it has painted its first frame. These are
// the modal windows and the dialogs that come up without taking the keyboard
// (the reminder pop-up).
class StartupWindowCloser : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* window = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::Show && window && window->isWindow() &&
        (window->isModal() || window->testAttribute(Qt::WA_ShowModal) ||
         window->windowType() == Qt::Dialog))
      new AfterFirstPaint(window, [window] {
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
          QCoreApplication::postEvent(window, new QKeyEvent(type, Qt::Key_Escape, Qt::NoModifier));
      });
    return false;
  }
};

StartupWindowCloser& Closer() {
  static StartupWindowCloser closer;
  return closer;
}

}  // namespace

void InstallProgramHooks() {
  const char* messages = std::getenv("VX_MESSAGES");
  if (messages && std::strcmp(messages, "stderr") == 0) {
    static StderrMessagePort port;
    SetDefaultMessagePort(&port);
  }
}

void MainWindowPainted(QWidget* window) {
  const char* end = std::getenv("VX_END_WHEN_SHOWN");
  if (end && std::strcmp(end, "1") == 0) EndProgram(kExitNormal);
  if (ScreenshotPath().empty() || !window) return;
  qApp->installEventFilter(&Closer());
}

void StartupFinished(QWidget* window) {
  const std::string path = ScreenshotPath();
  if (path.empty() || !window) return;
  qApp->removeEventFilter(&Closer());
  // Grabbed from the event loop, once what closing the last window set off
  // has run.
  QTimer::singleShot(0, window, [window, path] {
    const bool saved = WindowPicture(window).save(QString::fromStdString(path), "PNG");
    if (!saved) std::fprintf(stderr, "vx_his: the screenshot cannot be written to %s\n", path.c_str());
    EndProgram(saved ? kExitNormal : kExitError);
  });
}

}  // namespace vx
