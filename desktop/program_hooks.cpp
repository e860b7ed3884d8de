#include "desktop/program_hooks.h"

#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/os/end_program.h"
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

}  // namespace

void InstallProgramHooks() {
  const char* messages = std::getenv("VX_MESSAGES");
  if (messages && std::strcmp(messages, "stderr") == 0) {
    static StderrMessagePort port;
    SetDefaultMessagePort(&port);
  }
}

void MainWindowShown(QWidget* window) {
  const char* file = std::getenv("VX_SCREENSHOT");
  if (!file || !*file || !window) return;
  const std::string path = file;
  // Let the maximised window settle (layout, first paint) before grabbing it.
  QTimer::singleShot(500, window, [window, path] {
    QApplication::processEvents();
    const bool saved = window->grab().save(QString::fromStdString(path), "PNG");
    if (!saved) std::fprintf(stderr, "vx_his: the screenshot cannot be written to %s\n", path.c_str());
    EndProgram(saved ? kExitNormal : kExitError);
  });
}

}  // namespace vx
