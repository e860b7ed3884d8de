// The real-time reminder pop-up of the suite. 提醒实时弹窗 receives the
// address of the caller's database reference as its one integer and shows,
// in a small window at the lower right of the screen, the signed-in user's
// unread reminders that have started at the server's time. It comes up over
// the window in use without taking the keyboard from it: what the user types
// goes on where it went, and the pop-up is the active window only once the
// user clicks into it. "知道了" closes it (the desktop offers it again at its
// next count), and so do Enter, Esc and Space in it, and the pop-up itself
// after a few seconds, so that an unattended workstation is not held up;
// "全部已读" marks the listed ones as read, only by its own click or its
// mnemonic: no key that lands in the pop-up by chance changes data. Nothing
// is shown when none is due or the address names no database reference.
// The call returns when the pop-up is closed and its loop is left: a window
// the user opened while it was up, and still has open, keeps it from
// returning until that window is closed.
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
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
#include <string>

#include "platform/odbc/database_ref.h"
#include "platform/ui/window_placement.h"
#include "shared/local_files.h"
#include "shared/qt_message_port.h"
#include "shared/reminder_rules.h"
#include "shared/sql_operations.h"

namespace {

constexpr int kShownMilliseconds = 10000;

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The pop-up's window. Enter, Esc and Space close it as "知道了" does,
// whichever of its controls has the focus (its list too, which would take
// Space for itself). It is shown without being activated; a platform that
// activates every window it shows anyway (the offscreen one does, before
// the window's first frame) has the window in use made active
// again, with its focus where it was. An activation after the first frame,
// or once the user pressed the mouse on the pop-up, is the user's own and
// stays. It closes as "知道了" when the window it came up over is hidden:
// the caller of that window waits below the pop-up's loop, and must go on
// as soon as its window is done.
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
  PopUpWindow(QWidget* below, QWidget* focusBelow)
      : QDialog(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint), below_(below), focusBelow_(focusBelow) {
    setAttribute(Qt::WA_ShowWithoutActivating);
  }

  void showInactive() {
    for (QWidget* control : findChildren<QWidget*>()) control->installEventFilter(this);
    if (below_) {
      below_->installEventFilter(this);
      // A window of the one below, so that a modal window there does not
      // block it; no child of it, so that none of its keys or buttons is
      // taken for one of that window's (a dialog's Enter presses its
      // children's default button).
      create();
      if (QWindow* under = below_->window()->windowHandle()) windowHandle()->setTransientParent(under);
    }
    show();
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
      default:
        break;
    }
    return QDialog::event(event);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == below_) {
      if (event->type() == QEvent::Hide && isVisible()) reject();
    } else if (event->type() == QEvent::MouseButtonPress) {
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
  void handBackTheKeyboard() {
    const QPointer<QWidget> below = below_, focus = focusBelow_;
    QTimer::singleShot(0, below, [below, focus] {
      below->activateWindow();
      if (focus) focus->setFocus(Qt::ActiveWindowFocusReason);
    });
  }

  QPointer<QWidget> below_, focusBelow_;
  // Until its first frame, an activation came with the show, unasked.
  bool unasked_ = true;
};

int RunPopUp(vx::DatabaseRef& db) {
  // Nothing is offered from what could not be read; nobody asked, so an
  // outage says nothing.
  const vx::Answer<std::optional<vx::DateTime>> now = vx::ServerDateTime(db);
  if (now.unreachable() || !now.value()) return 0;
  const std::string login = vx::ReadUserInfoFile();
  const std::vector<vx::ReminderRow> due = vx::DueReminders(db, login, *now.value()).valueOr({});
  if (due.empty()) return 0;

  // Over the window in use, so that the pop-up can be clicked while a modal
  // window is open.
  const QPointer<QWidget> below = vx::WindowInUse();
  const QPointer<QWidget> focusBelow = QApplication::focusWidget();
  QPointer<PopUpWindow> dialog = new PopUpWindow(below, focusBelow);
  dialog->setObjectName(QString::fromUtf8(vx::kReminderPopUpName));
  dialog->setWindowTitle(QString::fromUtf8("新提醒"));
  dialog->resize(320, 220);
  auto* layout = new QVBoxLayout(dialog);
  layout->addWidget(new QLabel(Q("您有 " + std::to_string(due.size()) + " 条新提醒："), dialog));
  auto* list = new QListWidget(dialog);
  list->setObjectName("提醒列表");
  for (const vx::ReminderRow& row : due)
    list->addItem(Q(row.title + (row.sender.empty() ? "" : "（" + row.sender + "）")));
  layout->addWidget(list, 1);
  auto* buttons = new QHBoxLayout;
  auto* markAll = new QPushButton(QString::fromUtf8("全部已读(&A)"), dialog);
  auto* ok = new QPushButton(QString::fromUtf8("知道了(&K)"), dialog);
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
  QObject::connect(markAll, &QPushButton::clicked, dialog, [&db, &due, &login, dialog] {
    for (const vx::ReminderRow& row : due) vx::MarkReminderReceived(db, row.number, login);
    dialog->accept();
  });
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::reject);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    dialog->move(area.right() - dialog->width() - 8, area.bottom() - dialog->height() - 8);
  }
  QTimer::singleShot(kShownMilliseconds, dialog, &QDialog::reject);

  // Not modal: the window in use keeps the keyboard and its input. The
  // database reference is the caller's for the length of this call only, so
  // the call returns once the pop-up is closed.
  QEventLoop loop;
  QObject::connect(dialog, &QDialog::finished, &loop, &QEventLoop::quit);
  QObject::connect(dialog, &QObject::destroyed, &loop, &QEventLoop::quit);
  dialog->showInactive();
  loop.exec();
  delete dialog.data();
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
  return RunPopUp(*db);
}
