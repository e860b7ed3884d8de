#pragma once
// One QApplication for a widget test executable (offscreen under ctest).
// Include it in exactly one source file of the test executable.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <cstdlib>
#include <functional>

namespace vx::testing {

class GuiTestApp : public ::testing::Environment {
 public:
  void SetUp() override {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "vx_gui_test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) app_ = new QApplication(argc, argv);
  }
  void TearDown() override {
    delete app_;
    app_ = nullptr;
  }

 private:
  QApplication* app_ = nullptr;
};

inline ::testing::Environment* const kGuiTestApp =
    ::testing::AddGlobalTestEnvironment(new GuiTestApp);

// Runs the event loop until `done` holds (20 s at most, for a fault that
// never lets it); whether it holds.
inline bool ProcessEventsUntil(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 20000) QApplication::processEvents(QEventLoop::AllEvents, 50);
  return done();
}

}  // namespace vx::testing
