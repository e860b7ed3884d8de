// The floors of the start-up, each ending once its window has painted its
// first frame (as vx_his does under VX_END_WHEN_SHOWN), shown maximised on the
// same platform:
//   bare_window                           a bare Qt main window
//   bare_window --password-check HASH     the same after one password check
//                                         against an Argon2id hash of the
//                                         parameters the login uses
//   bare_window --same-work HASH DATABASE the start-up's work without our code:
//                                         the password check, a plain ODBC
//                                         connection to the SQLite DATABASE,
//                                         and the main window's stored form
//                                         built by Qt's own form loader (our
//                                         kinds of controls become the Qt
//                                         classes they extend, where those can
//                                         be made) in place of the bare window
//   bare_window --hash                    prints a hash for the above
#include <sql.h>
#include <sqlext.h>

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QScreen>
#include <QUiLoader>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

#include "platform/ui/first_paint.h"
#include "suite/passgate/password_hash.h"

namespace {

// A plain ODBC connection to the SQLite file `path`; false when it cannot be
// made. The handles live until the process ends.
bool Connect(const std::string& path) {
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
  std::string text = "DRIVER={SQLite3};Database=" + path + ";";
  SQLCHAR out[1024];
  SQLSMALLINT outLength = 0;
  return SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, (SQLCHAR*)text.c_str(), SQL_NTS, out, sizeof out, &outLength,
                                        SQL_DRIVER_NOPROMPT));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--hash") == 0) {
    std::printf("%s\n", vx::HashPassword("vxdemo").value_or("").c_str());
    return 0;
  }
  QApplication app(argc, argv);
  const bool sameWork = argc > 3 && std::strcmp(argv[1], "--same-work") == 0;
  // The stored hash of an account is given; the check runs where the login
  // runs it, after the application object exists.
  if ((sameWork || (argc > 2 && std::strcmp(argv[1], "--password-check") == 0)) &&
      !vx::VerifyPassword(argv[2], "vxdemo")) {
    std::fprintf(stderr, "bare_window: the password does not match\n");
    return 1;
  }
  std::unique_ptr<QWidget> window;
  if (sameWork) {
    // The loader's complaints about the control kinds it does not know are
    // not part of the work.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    if (!Connect(argv[3])) {
      std::fprintf(stderr, "bare_window: cannot open %s\n", argv[3]);
      return 1;
    }
    QFile form(QStringLiteral(":/forms/MainWindow.ui"));
    QUiLoader loader;
    if (form.open(QIODevice::ReadOnly)) window.reset(loader.load(&form));
    if (!window) {
      std::fprintf(stderr, "bare_window: the main window's form cannot be built\n");
      return 1;
    }
  } else {
    window = std::make_unique<QMainWindow>();
    window->setWindowTitle("bare");
  }
  if (QScreen* screen = QGuiApplication::primaryScreen()) window->setGeometry(screen->availableGeometry());
  new vx::AfterFirstPaint(window.get(), [] {
    std::fflush(nullptr);
    _exit(0);
  });
  window->showMaximized();
  return app.exec();
}
