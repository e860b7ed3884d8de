#pragma once
// The small window a number claim waits in while another claim holds the
// form's number lock: it counts five ticks of about a second down, retries
// the claim, and closes itself once a retry obtained a number; while the lock
// is still held it says so for a second and counts down again. A retry that
// fails otherwise (already reported) closes it without a number. The user
// cannot close it.
#include <QObject>
#include <memory>

class QDialog;
class QLabel;
class QTimer;

namespace vx {

class RetryCountdownWindow : public QObject {
  Q_OBJECT

 public:
  // Loads the stored window and runs its created handler: a random period of
  // 800 to 1200 ms (kept in numberRetry) and the timer started with it.
  RetryCountdownWindow();
  ~RetryCountdownWindow() override;

  QDialog* window() const { return window_.get(); }
  // Shows the window modally; returns when a retry obtained a number or
  // failed for another reason than the lock.
  void exec();

  // 时钟1 ticked: one second less; at "0" the claim is retried.
  void tick();
  // The end of the one-second notice after a retry that found the lock held:
  // the countdown starts again from "5".
  void finishPause();

  // The countdown window that is open, or nullptr.
  static RetryCountdownWindow* Current();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::unique_ptr<QDialog> window_;
  QLabel* message_ = nullptr;
  QLabel* seconds_ = nullptr;
  QTimer* timer_ = nullptr;
  QTimer* pause_ = nullptr;
  bool closing_ = false;
};

// The texts of 标签1.
inline constexpr const char* kCountdownText = "切勿退出或执行其它操作！  系统将在   秒后再次尝试。";
inline constexpr const char* kCountdownAgainText =
    "切勿退出或执行其它操作！  系统将在   秒后将再次尝试。";
inline constexpr const char* kRetryFailedText = "获取无效，再次尝试！";

// Makes the countdown the number lock's waiter: the busy window (when open)
// stops staying on top while the countdown shows and is put back on top
// after it.
void InstallRetryCountdown();

}  // namespace vx
