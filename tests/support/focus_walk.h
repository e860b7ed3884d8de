#pragma once
// Walks a window by keyboard as a user does: each key goes to the control
// that has the focus (QApplication::focusWidget()), never to a control the
// test names, so a key lands where a user's key would.
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeySequence>
#include <QTest>
#include <QWidget>
#include <string>
#include <vector>

namespace vx::testing {

// Shows `window` and makes it the active window with the keyboard, as the
// window system does for a window the user opens; whether it became active.
inline bool ShowActive(QWidget* window) {
  window->show();
  QApplication::setActiveWindow(window);
  return QTest::qWaitForWindowActive(window);
}

// Types `key` with `modifiers` into the control that has the focus; false
// when none has it (the key would go nowhere).
inline bool TypeIntoFocus(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* focus = QApplication::focusWidget();
  if (!focus) return false;
  QTest::keyClick(focus, key, modifiers);
  return true;
}

// Types `text` into the control that has the focus, key by key.
inline bool TypeTextIntoFocus(const QString& text) {
  QWidget* focus = QApplication::focusWidget();
  if (!focus) return false;
  QTest::keyClicks(focus, text);
  return true;
}

// Types Alt+`key` into the control that has the focus, as a user presses a
// button of its window by the button's mnemonic, and lets the button's
// click come (Qt clicks a button pressed by its mnemonic after a short
// animation). Whether a button of that mnemonic was clicked.
inline bool PressMnemonic(Qt::Key key) {
  QWidget* focus = QApplication::focusWidget();
  if (!focus) return false;
  bool clicked = false;
  QObject context;
  for (QAbstractButton* button : focus->window()->findChildren<QAbstractButton*>())
    if (QKeySequence::mnemonic(button->text()) == QKeySequence(Qt::ALT | key))
      QObject::connect(button, &QAbstractButton::clicked, &context, [&clicked] { clicked = true; });
  QTest::keyClick(focus, key, Qt::AltModifier);
  // Bounded for a fault that never clicks.
  QElapsedTimer clock;
  clock.start();
  while (!clicked && clock.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  return clicked;
}

// The focus after each Tab (or Shift+Tab), from the control that had it,
// until the walk is back there; empty when it never came back in `limit`
// keys.
inline std::vector<QWidget*> FocusWalk(bool forward, int limit = 200) {
  QWidget* start = QApplication::focusWidget();
  std::vector<QWidget*> walk{start};
  for (int i = 0; start && i < limit; ++i) {
    TypeIntoFocus(Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
    QWidget* now = QApplication::focusWidget();
    if (now == start) return walk;
    walk.push_back(now);
  }
  return {};
}

// The object names of a walk, each followed by a blank.
inline std::string FocusNames(const std::vector<QWidget*>& walk) {
  std::string names;
  for (const QWidget* w : walk) names += (w ? w->objectName().toStdString() : "<none>") + " ";
  return names;
}

}  // namespace vx::testing
