#pragma once
// Acts on the next message box once it runs its own loop: the test goes on
// inside that loop, as a user looking at the box would, and must close it.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <memory>

namespace vx::testing {

// Looks for the box at every turn of the event loop until one is shown.
inline void WhenBoxShows(std::function<void(QMessageBox*)> act) {
  auto* timer = new QTimer;
  timer->setInterval(0);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    act(box);
  });
  timer->start();
}

}  // namespace vx::testing
