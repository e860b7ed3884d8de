// The countdown window a claim waits in while another claim holds the number
// lock. Its ticks are driven by the test; the lock lapses when the test ages
// it, so nothing here waits for real seconds.
#include <gtest/gtest.h>

#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "inpatient/document_numbering.h"
#include "inpatient/module_globals.h"
#include "inpatient/retry_countdown_window.h"
#include "platform/odbc/odbc_connection.h"
#include "platform/odbc/odbc_result.h"
#include "platform/ui/form_loader.h"
#include "platform/ui/message_port.h"
#include "shared/busy_window.h"
#include "shared/database_connection.h"
#include "shared/sql_operations.h"
#include "shared/sql_text.h"
#include "tests/support/answer_matchers.h"
#include "tests/support/gui_test_app.h"
#include "tests/support/test_engine.h"

namespace {

// Fixture with two connections to one engine: a_ makes the first claim and b_ is the waiting claim
// that numberRetry points at. The form row (码头 ZY, three serial digits, serial 1, no 获取时间) makes
// a_'s first number ZY001.
class RetryCountdown : public ::testing::Test {
 protected:
  void SetUp() override {
    VX_REQUIRE_ENGINE(folder_);
    ASSERT_EQ(vx::ConnectDatabase(a_), 1) << vx::LastDatabaseMessage(a_);
    ASSERT_EQ(vx::ConnectDatabase(b_), 1) << vx::LastDatabaseMessage(b_);
    // A fixed local clock lets LapseLock age the lock by rewriting 获取时间 instead of waiting.
    vx::SetLocalClock([] { return vx::DateTime{2024, 3, 5, 9, 0, 0}; });
    // The numbering wait is replaced by a no-op, so no claim sleeps between attempts.
    vx::SetNumberingWait([](int) {});
    // Globals are reset before numberRetry is filled, so nothing from an earlier test remains in
    // them.
    vx::ResetModuleGlobals();
    ASSERT_TRUE(vx::RunStatement(a_,
                                 "insert into setup_biaodan ([表单名称],[库],[码头],[流水位数],[流水],"
                                 "[获取时间]) values ('住院登记','list_zydj','ZY','3','1','')")
                    .ok);
    vx::Globals().numberRetry.database = &b_;
    vx::Globals().numberRetry.formName = "住院登记";
  }
  // Each hook is restored with nullptr and any busy window is closed, so the next test starts
  // clean.
  void TearDown() override {
    vx::SetLocalClock(nullptr);
    vx::SetNumberingWait(nullptr);
    vx::SetNumberLockWaiter(nullptr);
    vx::CloseBusyWindow();
  }
  // A's claim holds the lock for the next four seconds; B's claim waits.
  void HoldLock() {
    ASSERT_EQ(vx::test::Reached(vx::NextDocumentNumber(a_, "住院登记", 1)), "ZY001");
    // Pointed at b_ again after a_'s claim, so the countdown's retry always goes through b_.
    vx::Globals().numberRetry.database = &b_;
  }
  void LapseLock() {
    // A 获取时间 far before the fixed clock makes the lock count as lapsed at the next retry.
    ASSERT_TRUE(vx::RunStatement(a_, "update setup_biaodan set [获取时间]='2000-1-1 00:00:00'").ok);
  }
  // The label is dereferenced without a check, so a renamed component crashes the test instead of
  // failing it.
  static QString Label(vx::RetryCountdownWindow& w, const char* name) {
    return vx::FindComponentAs<QLabel>(w.window(), name)->text();
  }
  static QTimer* Clock(vx::RetryCountdownWindow& w) {
    return w.findChild<QTimer*>(QStringLiteral("时钟1"));
  }

  vx::test::EngineFolder folder_;
  vx::DatabaseRef a_, b_;
  vx::ScriptedMessagePort port_;
  vx::ScopedMessagePort scope_{port_};
};

TEST_F(RetryCountdown, StoredWindowWithoutTheBusinessFrameThatCannotBeClosed) {
  // The seed is set, one period in 800..1200 is drawn, and the same seed is set again, so the
  // window's own draw returns that same period.
  vx::SeedNumberingRandom(3);
  const int expectedPeriod = vx::NumberingRandom(800, 1200);
  vx::SeedNumberingRandom(3);
  vx::RetryCountdownWindow w;
  ASSERT_NE(w.window(), nullptr);
  EXPECT_EQ(w.window()->size(), QSize(394, 72));
  EXPECT_TRUE(w.window()->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(vx::FindComponent(w.window(), "界面外形父窗"), nullptr);
  EXPECT_NE(vx::FindComponent(w.window(), "外形框1"), nullptr);
  EXPECT_EQ(Label(w, "标签1").toStdString(), vx::kCountdownText);
  EXPECT_EQ(Label(w, "标签2"), "5");
  EXPECT_EQ(vx::Globals().numberRetry.periodMs, expectedPeriod);
  ASSERT_NE(Clock(w), nullptr);
  EXPECT_TRUE(Clock(w)->isActive());
  EXPECT_EQ(Clock(w)->interval(), expectedPeriod);

  w.window()->show();
  // close() answering false and Escape leaving the window visible show the user cannot dismiss it.
  EXPECT_FALSE(w.window()->close());
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(w.window(), &escape);
  EXPECT_TRUE(w.window()->isVisible());
}

TEST_F(RetryCountdown, RetryThatFindsTheLockHeldSaysSoAndCountsDownAgain) {
  HoldLock();
  vx::RetryCountdownWindow w;
  // Four ticks count the label down from 5 to 1.
  for (int i = 0; i < 4; ++i) w.tick();
  EXPECT_EQ(Label(w, "标签2"), "1");
  w.tick();  // "0": the claim is retried and still meets the lock
  EXPECT_EQ(Label(w, "标签1").toStdString(), vx::kRetryFailedText);
  EXPECT_EQ(Label(w, "标签2"), "");
  EXPECT_FALSE(Clock(w)->isActive());
  EXPECT_EQ(vx::Globals().numberRetry.result, "");
  // finishPause restarts the countdown from 5 with the same period and the count-again text.
  w.finishPause();
  EXPECT_EQ(Label(w, "标签1").toStdString(), vx::kCountdownAgainText);
  EXPECT_EQ(Label(w, "标签2"), "5");
  EXPECT_TRUE(Clock(w)->isActive());
  EXPECT_EQ(Clock(w)->interval(), vx::Globals().numberRetry.periodMs);
}

TEST_F(RetryCountdown, RetryThatFailsForAnotherReasonEndsTheWaitWithoutANumber) {
  HoldLock();
  vx::RetryCountdownWindow w;
  w.window()->show();
  // With b_ closed, the retry fails for a reason other than the lock, so the window hides and
  // exactly one message is shown.
  vx::CloseDatabase(b_);  // the server's time cannot be read any more
  for (int i = 0; i < 5; ++i) w.tick();
  EXPECT_FALSE(w.window()->isVisible());
  EXPECT_FALSE(Clock(w)->isActive());
  EXPECT_EQ(vx::Globals().numberRetry.result, "");
  ASSERT_EQ(port_.entries.size(), 1u);
  EXPECT_EQ(port_.entries[0].text, "您好，无法读取数据库服务器的时间，不能获取单据号！谢谢！");
}

TEST_F(RetryCountdown, RetryForAFormWhoseRowIsGoneEndsTheWait) {
  HoldLock();
  vx::RetryCountdownWindow w;
  w.window()->show();
  // The form's row is deleted under the waiting claim, and the retry ends the wait without a
  // number.
  ASSERT_TRUE(vx::RunStatement(a_, "delete from setup_biaodan where [表单名称]='住院登记'").ok);
  for (int i = 0; i < 5; ++i) w.tick();
  EXPECT_FALSE(w.window()->isVisible());
  EXPECT_FALSE(Clock(w)->isActive());
  EXPECT_EQ(vx::Globals().numberRetry.result, "");
}

TEST_F(RetryCountdown, WaitingClaimGetsTheNumberOnceTheLockLapses) {
  // Once installed, a claim that meets the lock waits in a RetryCountdownWindow before it returns.
  vx::InstallRetryCountdown();
  QPushButton saveButton;  // the button whose save claims the number
  vx::ShowBusyWindow(&saveButton);
  HoldLock();
  // Committing a_'s serial moves it past ZY001, so b_'s claim gets ZY002 once the lock lapses.
  vx::CommitDocumentSerial(a_, "住院登记");
  bool busyBelow = false;
  // Runs only after NextDocumentNumber below has started waiting, so Current() already names its
  // countdown window.
  QTimer::singleShot(0, [&] {
    vx::RetryCountdownWindow* w = vx::RetryCountdownWindow::Current();
    ASSERT_NE(w, nullptr);
    QWidget* busy = vx::OpenBusyWindow();
    // While the countdown shows, the busy window must not stay on top of it; after the wait the
    // flag is back (checked below).
    busyBelow = busy && !(busy->windowFlags() & Qt::WindowStaysOnTopHint);
    LapseLock();
    for (int i = 0; i < 5; ++i) w->tick();
  });
  EXPECT_EQ(vx::test::Reached(vx::NextDocumentNumber(b_, "住院登记", 1)), "ZY002");
  EXPECT_TRUE(busyBelow);
  ASSERT_NE(vx::OpenBusyWindow(), nullptr);
  EXPECT_TRUE(vx::OpenBusyWindow()->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(vx::RetryCountdownWindow::Current(), nullptr);

  // A later countdown does not hand out the number the first one obtained.
  vx::CommitDocumentSerial(b_, "住院登记");
  QTimer::singleShot(0, [this] {
    vx::RetryCountdownWindow* w = vx::RetryCountdownWindow::Current();
    ASSERT_NE(w, nullptr);
    // The first round's result has been cleared, so this countdown starts with no number to hand
    // out; a_ then claims ZY003 itself.
    EXPECT_EQ(vx::Globals().numberRetry.result, "");
    LapseLock();
    for (int i = 0; i < 5; ++i) w->tick();
  });
  EXPECT_EQ(vx::test::Reached(vx::NextDocumentNumber(a_, "住院登记", 1)), "ZY003");
}

}  // namespace
