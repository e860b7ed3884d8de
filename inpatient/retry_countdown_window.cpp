#include "inpatient/retry_countdown_window.h"

#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <iostream>

#include "inpatient/document_numbering.h"
#include "inpatient/module_globals.h"
#include "platform/ui/form_loader.h"
#include "shared/busy_window.h"

namespace vx {
namespace {

RetryCountdownWindow* g_current = nullptr;

// The alternate look of 标签1 while a failed retry is announced.
constexpr const char* kFailedStyle = "QLabel { color: #c00000; font-weight: bold; }";

void SetStaysOnTop(QWidget* window, bool onTop) {
  if (!window) return;
  window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
  window->show();  // changing the flags hides a window
  if (onTop) window->raise();
}

}  // namespace

RetryCountdownWindow::RetryCountdownWindow() {
  std::string error;
  QWidget* form = LoadForm("RetryCountdownWindow", nullptr, &error);
  window_.reset(qobject_cast<QDialog*>(form));
  if (!window_) {
    delete form;
    std::cerr << "RetryCountdownWindow: " << error << std::endl;
    return;
  }
  QDialog* w = window_.get();
  // No frame of its own and none drawn: the shape box is its only border.
  w->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  w->installEventFilter(this);
  message_ = FindComponentAs<QLabel>(w, "标签1");
  seconds_ = FindComponentAs<QLabel>(w, "标签2");

  timer_ = new QTimer(this);
  timer_->setObjectName(QStringLiteral("时钟1"));
  connect(timer_, &QTimer::timeout, this, &RetryCountdownWindow::tick);
  pause_ = new QTimer(this);
  pause_->setSingleShot(true);
  connect(pause_, &QTimer::timeout, this, &RetryCountdownWindow::finishPause);

  Globals().numberRetry.periodMs = NumberingRandom(800, 1200);
  timer_->start(Globals().numberRetry.periodMs);
  g_current = this;
}

RetryCountdownWindow::~RetryCountdownWindow() {
  if (g_current == this) g_current = nullptr;
}

RetryCountdownWindow* RetryCountdownWindow::Current() { return g_current; }

void RetryCountdownWindow::exec() {
  if (!window_) return;
  window_->setModal(true);
  window_->exec();
}

void RetryCountdownWindow::tick() {
  if (!seconds_ || !message_) return;
  const int left = seconds_->text().toInt() - 1;
  seconds_->setText(QString::number(left));
  if (left != 0) return;

  NumberRetryState& retry = Globals().numberRetry;
  // An outage has been told by the claim.
  const std::string number =
      retry.database ? NextDocumentNumber(*retry.database, retry.formName, 1).valueOr("") : std::string();
  Globals().numberRetry.result = number;
  // A retry that failed for another reason than the lock (the server's time
  // unreadable or unreachable, the lock write refused) has been reported
  // already; waiting on would repeat that report every few seconds in a
  // window the user cannot close. So would waiting for a form whose row is
  // gone. The claim then ends without a number.
  const NumberLockOutcome outcome = LastNumberLockOutcome();
  const bool failed = outcome == NumberLockOutcome::NoServerTime ||
                      outcome == NumberLockOutcome::WriteFailed ||
                      outcome == NumberLockOutcome::NoForm || outcome == NumberLockOutcome::Unreachable;
  if (!number.empty() || failed) {
    timer_->stop();
    closing_ = true;
    window_->accept();
    return;
  }
  message_->setStyleSheet(QString::fromUtf8(kFailedStyle));
  message_->setText(QString::fromUtf8(kRetryFailedText));
  seconds_->clear();
  message_->repaint();
  seconds_->repaint();
  timer_->stop();
  // The notice stays for a second while the window's loop keeps running.
  pause_->start(1000);
}

void RetryCountdownWindow::finishPause() {
  if (!seconds_ || !message_) return;
  pause_->stop();
  message_->setStyleSheet(QString());
  message_->setText(QString::fromUtf8(kCountdownAgainText));
  seconds_->setText(QStringLiteral("5"));
  timer_->start(Globals().numberRetry.periodMs);
}

bool RetryCountdownWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_.get() && !closing_) {
    // The user waits: neither the close command nor Esc ends the countdown.
    if (event->type() == QEvent::Close) {
      event->ignore();
      return true;
    }
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
      return true;
  }
  return QObject::eventFilter(watched, event);
}

void InstallRetryCountdown() {
  SetNumberLockWaiter([] {
    // The countdown must be seen above the busy window of the save.
    SetStaysOnTop(OpenBusyWindow(), false);
    {
      RetryCountdownWindow countdown;
      countdown.exec();
    }
    SetStaysOnTop(OpenBusyWindow(), true);
  });
}

}  // namespace vx
