// The main window's size limits and its place on the screen: the design size
// is the outer size, so a window manager's frame counts against it; a window
// restored from maximised stands where its title bar can be reached.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>

#include "desktop/form_components.h"
#include "desktop/main_window_geometry.h"
#include "platform/ui/form_loader.h"
#include "tests/support/gui_test_app.h"

namespace {

using vx::ComponentRect;
using vx::FrameMargins;
using vx::InnerSizeLimits;

TEST(MainWindowGeometry, OuterSizeIsAtLeastTheDesignSizeAndFitsTheScreen) {
  struct Case {
    const char* what;
    FrameMargins frame;
    int screenWidth, screenHeight;
    InnerSizeLimits want;
  } cases[] = {
      {"no frame", {}, 1280, 800, {780, 588, 1280, 800}},
      // A title bar of 20 and borders: 800 x 600 holds the whole window.
      {"framed, small screen", {1, 20, 1, 5}, 800, 600, {778, 563, 800, 600}},
      {"maximised frame", {0, 19, 0, 0}, 800, 600, {780, 569, 800, 600}},
      {"screen below the design size", {}, 640, 480, {780, 588, 780, 588}},
      {"frame wider than the design", {400, 300, 400, 300}, 1280, 800, {0, 0, 1280, 800}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const InnerSizeLimits limits = vx::MainWindowSizeLimits(c.frame, c.screenWidth, c.screenHeight);
    EXPECT_EQ(limits, c.want);
  }
  // The smallest window, frame included, is the design size.
  const FrameMargins frame{1, 20, 1, 5};
  const InnerSizeLimits limits = vx::MainWindowSizeLimits(frame, 800, 600);
  EXPECT_EQ(vx::OuterWidth(limits.minimumWidth, frame), 780);
  EXPECT_EQ(vx::OuterHeight(limits.minimumHeight, frame), 588);
}

TEST(MainWindowGeometry, RestoredPlaceIsTheDesignSizeInTheMiddleWithTheTitleOnScreen) {
  struct Case {
    ComponentRect available, want;
  } cases[] = {
      {{0, 0, 1280, 800}, {250, 106, 780, 588}},
      {{0, 0, 800, 600}, {10, 6, 780, 588}},
      // A panel above the free area: the title stays below it.
      {{0, 30, 800, 570}, {10, 30, 780, 588}},
      {{0, 0, 640, 480}, {0, 0, 780, 588}},
      {{1280, 0, 1024, 768}, {1402, 90, 780, 588}},
  };
  for (const Case& c : cases) EXPECT_EQ(vx::RestoredFrameRect(c.available), c.want);
}

TEST(MainWindowGeometry, RestoredFrameIsBroughtWithinTheScreen) {
  const ComponentRect screen{0, 0, 800, 600};
  struct Case {
    const char* what;
    ComponentRect frame, available, want;
  } cases[] = {
      {"title above the screen", {-1, -20, 802, 625}, screen, {0, 0, 800, 600}},
      {"bottom below the screen", {10, 6, 782, 613}, screen, {10, 0, 782, 600}},
      {"right edge beyond", {600, 100, 782, 400}, {0, 0, 1280, 800}, {498, 100, 782, 400}},
      {"already within", {250, 106, 782, 613}, {0, 0, 1280, 800}, {250, 106, 782, 613}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(vx::FitFrameInto(c.frame, c.available), c.want);
  }
  EXPECT_EQ(vx::InnerRectOf({10, 0, 782, 600}, {1, 20, 1, 5}), (ComponentRect{11, 20, 780, 575}));
}

TEST(MainWindowGeometry, WithoutAWindowManagerTheWindowFillsTheFreeArea) {
  vx::RegisterShellFormComponents();
  std::unique_ptr<QMainWindow> window(qobject_cast<QMainWindow*>(vx::LoadForm("MainWindow")));
  ASSERT_TRUE(window);
  vx::BindMainWindowGeometry(window.get());
  EXPECT_EQ(window->minimumSize(), QSize(780, 588));
  const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
  vx::ShowMainWindowMaximised(window.get());
  EXPECT_TRUE(window->isMaximized());
  EXPECT_EQ(window->geometry().size(), free.size().expandedTo(QSize(780, 588)));
}

}  // namespace
