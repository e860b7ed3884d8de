#include "desktop/program_hooks.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

}  // namespace

void InstallProgramHooks() {
  const char* messages = std::getenv("VX_MESSAGES");
  if (messages && std::strcmp(messages, "stderr") == 0) {
    static StderrMessagePort port;
    SetDefaultMessagePort(&port);
  }
}

void MainWindowShown(QWidget* window) {
  const char* end = std::getenv("VX_END_WHEN_SHOWN");
  if (end && std::strcmp(end, "1") == 0 && window) new AfterFirstPaint(window, [] { EndProgram(kExitNormal); });
  const char* file = std::getenv("VX_SCREENSHOT");
  if (!file || !*file || !window) return;
  const std::string path = file;
  // Let the maximised window settle (layout, first paint) before grabbing it.
  QTimer::singleShot(500, window, [window, path] {
    QApplication::processEvents();
    const bool saved = WindowPicture(window).save(QString::fromStdString(path), "PNG");
    if (!saved) std::fprintf(stderr, "vx_his: the screenshot cannot be written to %s\n", path.c_str());
    EndProgram(saved ? kExitNormal : kExitError);
  });
}

}  // namespace vx
