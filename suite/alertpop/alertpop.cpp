// The real-time reminder pop-up of the suite. 提醒实时弹窗 receives the
// address of the caller's database reference as its one integer, reads on it
// the signed-in user's unread reminders that have started at the server's
// time and, when there are any, shows them in a small window at the lower
// right of the screen; then it returns at once. The window lives on by
// itself in the caller's message loop, so the library keeps itself loaded
// for the rest of the process once it has shown one.
//
// It comes up over the window in use without taking the keyboard from it:
// what the user types goes on where it went, and the pop-up is the active
// window only once the user clicks into it. A modal window opened while it
// shows does not keep it from being clicked: it goes over that window.
// "知道了" closes it (the desktop offers it again at its next count), and so
// do Enter, Esc and Space in it, and the pop-up itself after a few seconds,
// so that an unattended workstation is not held up. "全部已读" marks the
// listed ones as read, only by its own click or its mnemonic: no key that
// lands in the pop-up by chance changes data. The caller's reference is valid only during the call, so the
// marks go through a connection of the pop-up's own, opened from
// lib/Connect.dat at that click; when it cannot be opened the user is told
// that the database cannot be reached and nothing is marked.
//
// One pop-up at a time: a call while it is on screen shows no second one.
// Nothing is shown when none is due or the address names no database
// reference.
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/odbc/database_ref.h"
#include "platform/os/keep_loaded.h"
#include "platform/ui/window_placement.h"
#include "shared/database_connection.h"
#include "shared/local_files.h"
#include "shared/outage.h"
#include "shared/qt_message_port.h"
#include "shared/reminder_rules.h"
#include "shared/sql_operations.h"

namespace {

constexpr int kShownMilliseconds = 10000;

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The pop-up's window, with copies of what it needs after the call: the
// numbers of the reminders it lists and the login they are addressed to.
// Enter, Esc and Space close it as "知道了" does, whichever of its controls
// has the focus (its list too, which would take Space for itself). It is
// shown without being activated; a platform that activates every window it
// shows anyway (the offscreen one does, before the window's first frame) has
// the window in use made active again, with its focus where it was. An
// activation after the first frame, or once the user pressed the mouse on
// the pop-up, is the user's own and stays. Closed, it deletes itself.
class PopUpWindow : public QDialog {
  static bool ClosesAsKnown(const QKeyEvent* key) {
    switch (key->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_Escape:
      case Qt::Key_Space:
        return true;
      default:
        return false;
    }
  }

 public:
  PopUpWindow(const std::vector<vx::ReminderRow>& due, std::string login)
      : QDialog(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint), login_(std::move(login)) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setObjectName(QString::fromUtf8("提醒弹窗"));
    setWindowTitle(QString::fromUtf8("新提醒"));
    resize(320, 220);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(Q("您有 " + std::to_string(due.size()) + " 条新提醒："), this));
    auto* list = new QListWidget(this);
    list->setObjectName("提醒列表");
    for (const vx::ReminderRow& row : due) {
      list->addItem(Q(row.title + (row.sender.empty() ? "" : "（" + row.sender + "）")));
      numbers_.push_back(row.number);
    }
    layout->addWidget(list, 1);
    auto* buttons = new QHBoxLayout;
    auto* markAll = new QPushButton(QString::fromUtf8("全部已读(&A)"), this);
    auto* ok = new QPushButton(QString::fromUtf8("知道了(&K)"), this);
    markAll->setObjectName("全部已读_按钮");
    ok->setObjectName("知道了_按钮");
    // "全部已读" never holds the keyboard and is never the default: Enter and
    // Space reach it by no chance; "知道了" is the default and has the focus
    // once the user clicks into the pop-up.
    markAll->setAutoDefault(false);
    markAll->setFocusPolicy(Qt::NoFocus);
    ok->setAutoDefault(false);
    ok->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(markAll);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    ok->setFocus();
    connect(markAll, &QPushButton::clicked, this, [this] { markAllRead(); });
    connect(ok, &QPushButton::clicked, this, &QDialog::reject);
    connect(this, &QDialog::finished, this, &QObject::deleteLater);
    closeLater_.setSingleShot(true);
    connect(&closeLater_, &QTimer::timeout, this, &QDialog::reject);
  }

  // Shows the pop-up at the lower right of the screen, over `below` (the
  // window in use), whose focus `focusBelow` keeps the keyboard.
  void showOver(QWidget* below, QWidget* focusBelow) {
    below_ = below;
    focusBelow_ = focusBelow;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect area = screen->availableGeometry();
      move(area.right() - width() - 8, area.bottom() - height() - 8);
    }
    for (QWidget* control : findChildren<QWidget*>()) control->installEventFilter(this);
    comeOver(below_);
    show();
    closeLater_.start(kShownMilliseconds);
  }

 protected:
  bool event(QEvent* event) override {
    switch (event->type()) {
      case QEvent::WindowActivate:
        if (unasked_ && below_) handBackTheKeyboard();
        unasked_ = false;
        break;
      case QEvent::Paint:
      case QEvent::MouseButtonPress:
        unasked_ = false;
        break;
      case QEvent::WindowBlocked:
        // A modal window opened since: the pop-up goes over it, once it is
        // the window in use.
        QTimer::singleShot(0, this, [this] { comeOver(vx::WindowInUse()); });
        break;
      default:
        break;
    }
    return QDialog::event(event);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress) {
      unasked_ = false;  // a press on one of its controls: the user's own way in
    } else if (event->type() == QEvent::KeyPress && ClosesAsKnown(static_cast<QKeyEvent*>(event))) {
      reject();
      return true;
    }
    return QDialog::eventFilter(watched, event);
  }

  void keyPressEvent(QKeyEvent* event) override {
    if (ClosesAsKnown(event))
      reject();
    else
      QDialog::keyPressEvent(event);
  }

 private:
  // A window of `window`'s, so that a modal window there does not block it;
  // no child of it, so that none of its keys or buttons is taken for one of
  // that window's (a dialog's Enter presses its children's default button).
  void comeOver(QWidget* window) {
    if (!window || window->window() == this) return;
    create();
    if (QWindow* under = window->window()->windowHandle()) windowHandle()->setTransientParent(under);
  }

  void handBackTheKeyboard() {
    const QPointer<QWidget> below = below_, focus = focusBelow_;
    QTimer::singleShot(0, below, [below, focus] {
      below->activateWindow();
      if (focus) focus->setFocus(Qt::ActiveWindowFocusReason);
    });
  }

  // "全部已读": the listed reminders marked as read on a connection of its
  // own. A box shown meanwhile runs a loop of its own: the pop-up does not
  // close by itself under it.
  void markAllRead() {
    closeLater_.stop();
    vx::DatabaseRef own;
    if (vx::ConnectDatabase(own) != 1) {
      vx::TellDatabaseUnreachable();
      closeLater_.start(kShownMilliseconds);
      return;
    }
    for (const std::string& number : numbers_) vx::MarkReminderReceived(own, number, login_);
    accept();
  }

  std::vector<std::string> numbers_;
  const std::string login_;
  QTimer closeLater_;
  QPointer<QWidget> below_, focusBelow_;
  // Until its first frame, an activation came with the show, unasked.
  bool unasked_ = true;
};

// The pop-up on screen, if any.
QPointer<PopUpWindow>& Shown() {
  static QPointer<PopUpWindow> shown;
  return shown;
}

int ShowPopUp(vx::DatabaseRef& db) {
  if (Shown() && Shown()->isVisible()) return 1;
  // Nothing is offered from what could not be read; nobody asked, so an
  // outage says nothing.
  const vx::Answer<std::optional<vx::DateTime>> now = vx::ServerDateTime(db);
  if (now.unreachable() || !now.value()) return 0;
  const std::string login = vx::ReadUserInfoFile();
  const std::vector<vx::ReminderRow> due = vx::DueReminders(db, login, *now.value()).valueOr({});
  if (due.empty()) return 0;
  // The window, its handlers and its timer are code of this library, which
  // must therefore stay loaded once the call has returned.
  if (!vx::KeepLibraryLoaded(reinterpret_cast<const void*>(&ShowPopUp))) return 0;
  auto* popUp = new PopUpWindow(due, login);
  Shown() = popUp;
  // Over the window in use, so that the pop-up can be clicked while a modal
  // window is open.
  popUp->showOver(vx::WindowInUse(), QApplication::focusWidget());
  return 1;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int 提醒实时弹窗(intptr_t database,
                                                                   const char* /*unused*/,
                                                                   const char* /*unused*/,
                                                                   const char* /*unused*/) {
  vx::DatabaseRef* db = vx::ResolveConnectionRef(std::to_string(database));
  if (!db) return 0;
  vx::InstallQtMessagePort();
  return ShowPopUp(*db);
}
