// The floor of the start-up: a bare Qt main window shown maximised on the
// same platform, ending once it has painted its first frame (as vx_his does
// under VX_END_WHEN_SHOWN). With --password-check it first checks one
// password against an Argon2id hash of the parameters the login uses.
#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "platform/ui/first_paint.h"
#include "suite/passgate/password_hash.h"

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--hash") == 0) {
    std::printf("%s\n", vx::HashPassword("vxdemo").value_or("").c_str());
    return 0;
  }
  QApplication app(argc, argv);
  // The stored hash of an account is given; the check runs where the login
  // runs it, after the application object exists.
  if (argc > 2 && std::strcmp(argv[1], "--password-check") == 0 && !vx::VerifyPassword(argv[2], "vxdemo")) {
    std::fprintf(stderr, "bare_window: the password does not match\n");
    return 1;
  }
  QMainWindow window;
  window.setWindowTitle("bare");
  if (QScreen* screen = QGuiApplication::primaryScreen()) window.setGeometry(screen->availableGeometry());
  new vx::AfterFirstPaint(&window, [] {
    std::fflush(nullptr);
    _exit(0);
  });
  window.showMaximized();
  return app.exec();
}
