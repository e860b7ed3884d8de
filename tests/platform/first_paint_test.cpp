// The action for after a window's first frame: it runs from the event loop
// once the window has painted, once, and the watcher lets the window go; a
// window on screen already runs it at the loop's next turn; nothing runs for
// a window that goes before the action's turn.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPaintEvent>
#include <QPointer>
#include <QWidget>
#include <string>

#include "platform/ui/first_paint.h"
#include "tests/support/gui_test_app.h"

namespace vx {
namespace {

// A window that notes each frame it paints.
class NotingWindow : public QWidget {
 public:
  explicit NotingWindow(std::string& log) : log_(log) { resize(200, 100); }

 protected:
  void paintEvent(QPaintEvent*) override { log_ += "paint "; }

 private:
  std::string& log_;
};

size_t Count(const std::string& log, const std::string& what) {
  size_t n = 0;
  for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
  return n;
}

TEST(AfterFirstPaint, RunsOnceAfterTheFirstFrameAndLetsTheWindowGo) {
  std::string log;
  NotingWindow window(log);
  const QPointer<AfterFirstPaint> watcher = new AfterFirstPaint(&window, [&log] { log += "action "; });
  window.show();
  ASSERT_TRUE(vx::testing::ProcessEventsUntil([&] { return Count(log, "action") > 0; })) << log;
  EXPECT_EQ(log.rfind("paint ", 0), 0u) << log;  // the window was painted first
  // Later frames run nothing more, and nothing watches the window any longer.
  window.repaint();
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(Count(log, "action"), 1u) << log;
  EXPECT_GE(Count(log, "paint"), 2u) << log;
  EXPECT_TRUE(watcher.isNull());

  // On screen already: the action runs at the loop's next turn, without
  // waiting for another frame.
  const size_t paints = Count(log, "paint");
  new AfterFirstPaint(&window, [&log] { log += "again "; });
  EXPECT_EQ(Count(log, "again"), 0u);
  QApplication::processEvents();
  EXPECT_EQ(Count(log, "again"), 1u);
  EXPECT_EQ(Count(log, "paint"), paints);
}

TEST(AfterFirstPaint, NothingRunsForAWindowThatWentBeforeTheActionsTurn) {
  std::string log;
  auto* window = new NotingWindow(log);
  new AfterFirstPaint(window, [&log] { log += "action "; });
  // A frame is painted; the window goes before the loop comes to the action.
  QPaintEvent paint(QRect(0, 0, 10, 10));
  QApplication::sendEvent(window, &paint);
  delete window;
  QApplication::processEvents();
  EXPECT_EQ(log, "paint ");
}

}  // namespace
}  // namespace vx
