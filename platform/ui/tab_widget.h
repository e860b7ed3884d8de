#pragma once

#include <QTabBar>
#include <QTabWidget>

namespace vx {

// A tab bar that does not measure its titles while it is hidden (they take no
// room then). Qt lays a bar out again at every page added, measuring every
// title each time: a window of many pages with hidden headers paid for that
// at every load. Shown, the titles are measured as usual.
class TabBar : public QTabBar {
 public:
  using QTabBar::QTabBar;

 protected:
  QSize tabSizeHint(int index) const override;
  void showEvent(QShowEvent* event) override;

 private:
  mutable bool laidOutHidden_ = false;
};

// The stored windows' tab control (VxTabWidget): a QTabWidget whose headers a
// window may hide from the start, for pages it chooses with controls of its
// own. Hidden headers are no stop of the window's Tab order: Tab goes on
// into the page shown, as if the control were a plain frame.
class TabWidget : public QTabWidget {
  Q_OBJECT
  Q_PROPERTY(bool tabBarShown READ tabBarShown WRITE setTabBarShown)

 public:
  explicit TabWidget(QWidget* parent = nullptr);

  bool tabBarShown() const { return !tabBar()->isHidden(); }
  void setTabBarShown(bool shown);
};

}  // namespace vx
