// Linked into a copy of vx_his (with flock and vx::StartupFinished wrapped),
// so that a test can drive a real desktop process as a user would and stop
// it at a chosen step. Nothing is timed: the program talks to the test over
// the UNIX socket VX_DRIVE_SOCKET, one line at a time.
// - It says "hello PID" once its QApplication is made, and "up" once its
//   start-up has finished (the main window on screen).
// - Then it takes lines from the test: "press NAME" triggers the action or
//   clicks the button NAME of the main window, every question answered with
//   OK, and says "done" when that returns; "setenv NAME VALUE" sets a
//   variable of the environment that a program it starts inherits.
// - VX_HOLD_WRITING=PREFIX (and _NTH, the first unless set): just before the
//   NTH lock of a file it writes whose name starts with PREFIX and holds
//   ".writing-" (made, not yet locked), it says "held PATH" and goes on once
//   the test sends "go". VX_HOLD_AT_LOCK=N: the same before the Nth flock
//   of the process, whatever it locks ("held lock N"); the folder's lock is
//   the first, the single-instance lock the second. VX_HOLD_BEFORE_MAIN=1:
//   the same before main() ("held before main"), hello said first.
// - VX_NO_FOLDER_LOCKS=1: every flock of a folder fails with ENOLCK, as on a
//   file system without locks.
// - A local file or a web address is opened as the desktop services of a
//   display open it: `xdg-open ADDRESS`, found on PATH and started detached
//   with the program's environment (the offscreen platform opens nothing).
//   The desktop says "opened PID" with the id of the program it started.
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QProcess>
#include <QSocketNotifier>
#include <QWidget>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/ui/message_port.h"
#include "platform/ui/open_address.h"
#include "tests/support/stderr_message_port.h"

namespace {

int g_channel = -1;

// The channel to the test, connected at the first need; -1 without one.
int Channel() {
  if (g_channel >= 0) return g_channel;
  const char* path = std::getenv("VX_DRIVE_SOCKET");
  if (!path) return -1;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path, sizeof address.sun_path - 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  g_channel = fd;
  const std::string hello = "hello " + std::to_string(::getpid()) + "\n";
  if (::write(fd, hello.data(), hello.size()) < 0) return -1;
  return g_channel;
}

void Say(const std::string& line) {
  const int fd = Channel();
  const std::string text = line + "\n";
  if (fd >= 0 && ::write(fd, text.data(), text.size()) < 0) std::perror("driven desktop");
}

// The next line from the test, waiting for it; "" when the test closed its end.
std::string Hear() {
  std::string line;
  char c = 0;
  const int fd = Channel();
  while (fd >= 0) {
    const ssize_t n = ::read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || c == '\n') break;
    line += c;
  }
  return line;
}

void HoldUntilGo(const std::string& what) {
  Say("held " + what);
  while (true) {
    const std::string line = Hear();
    if (line.empty() || line == "go") return;
  }
}

QObject* FindInWindows(const QString& name) {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (QObject* found = window->findChild<QObject*>(name)) return found;
  return nullptr;
}

void Obey(const std::string& line) {
  if (line.rfind("press ", 0) == 0) {
    static vx::testing::StderrMessagePort yes(true);
    vx::SetDefaultMessagePort(&yes);
    QObject* target = FindInWindows(QString::fromStdString(line.substr(6)));
    if (auto* action = qobject_cast<QAction*>(target))
      action->trigger();
    else if (auto* button = qobject_cast<QAbstractButton*>(target))
      button->click();
    Say(target ? "done" : "no such thing");
  } else if (line.rfind("setenv ", 0) == 0) {
    const std::string rest = line.substr(7);
    const size_t blank = rest.find(' ');
    ::setenv(rest.substr(0, blank).c_str(), blank == std::string::npos ? "" : rest.substr(blank + 1).c_str(), 1);
    Say("done");
  }
}

void Hello() {
  Channel();
  vx::SetAddressOpener([](const std::string& address) {
    qint64 pid = 0;
    if (!QProcess::startDetached(QStringLiteral("xdg-open"), {QString::fromStdString(address)}, QString(), &pid))
      return false;
    Say("opened " + std::to_string(pid));
    return true;
  });
}
Q_COREAPP_STARTUP_FUNCTION(Hello)

const bool g_heldBeforeMain = [] {
  if (std::getenv("VX_HOLD_BEFORE_MAIN")) HoldUntilGo("before main");
  return true;
}();

}  // namespace

extern "C" void __real__ZN2vx15StartupFinishedEP7QWidget(QWidget* window);
extern "C" void __wrap__ZN2vx15StartupFinishedEP7QWidget(QWidget* window) {
  __real__ZN2vx15StartupFinishedEP7QWidget(window);
  if (Channel() < 0) return;
  Say("up");
  auto* notifier = new QSocketNotifier(Channel(), QSocketNotifier::Read, qApp);
  QObject::connect(notifier, &QSocketNotifier::activated, qApp, [notifier] {
    const std::string line = Hear();
    if (line.empty()) {
      notifier->setEnabled(false);  // the test has gone
      return;
    }
    Obey(line);
  });
}

extern "C" int __real_flock(int fd, int operation);
extern "C" int __wrap_flock(int fd, int operation) {
  static int calls = 0;
  static int writingSeen = 0;
  const char* holdAt = std::getenv("VX_HOLD_AT_LOCK");
  if (++calls == (holdAt ? std::atoi(holdAt) : 0)) HoldUntilGo("lock " + std::to_string(calls));
  struct stat st {};
  if (const char* none = std::getenv("VX_NO_FOLDER_LOCKS");
      none && *none && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    errno = ENOLCK;
    return -1;
  }
  const char* prefix = std::getenv("VX_HOLD_WRITING");
  if (prefix && (operation & LOCK_EX)) {
    std::error_code ec;
    const std::string path = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec).string();
    const std::string name = std::filesystem::path(path).filename().string();
    if (!ec && name.rfind(prefix, 0) == 0 && name.find(".writing-") != std::string::npos) {
      const char* nth = std::getenv("VX_HOLD_WRITING_NTH");
      if (++writingSeen == (nth ? std::atoi(nth) : 1)) HoldUntilGo(path);
    }
  }
  return __real_flock(fd, operation);
}
