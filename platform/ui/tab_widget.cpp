#include "platform/ui/tab_widget.h"

#include <QEvent>

namespace vx {

QSize TabBar::tabSizeHint(int index) const {
  if (isHidden()) {
    laidOutHidden_ = true;
    return QSize(0, 0);
  }
  return QTabBar::tabSizeHint(index);
}

void TabBar::showEvent(QShowEvent* event) {
  if (laidOutHidden_) {
    laidOutHidden_ = false;
    // What a change of font asks for: every title measured again and the
    // bar laid out with the real sizes.
    QEvent fontChange(QEvent::FontChange);
    QTabBar::changeEvent(&fontChange);
  }
  QTabBar::showEvent(event);
}

TabWidget::TabWidget(QWidget* parent) : QTabWidget(parent) { setTabBar(new TabBar(this)); }

void TabWidget::setTabBarShown(bool shown) {
  tabBar()->setVisible(shown);
  // The tab bar is the control's focus proxy: a hidden one that still took
  // the focus would hold Tab there (the focus can go to no hidden control,
  // so it stayed where it was).
  tabBar()->setFocusPolicy(shown ? Qt::TabFocus : Qt::NoFocus);
  setFocusPolicy(shown ? Qt::TabFocus : Qt::NoFocus);
}

}  // namespace vx
