// Reminders: the due rules as tables of dates, the refresh period, and the
// main window's reminder area with recording stand-ins of the outside viewer
// and pop-up.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

#include "desktop/form_components.h"
#include "desktop/main_window.h"
#include "desktop/reminders.h"
#include "desktop/shell_globals.h"
#include "platform/os/ini_file.h"
#include "platform/ui/form_loader.h"
#include "platform/ui/list_view.h"
#include "platform/ui/message_port.h"
#include "shared/local_files.h"
#include "shared/reminder_rules.h"
#include "shared/sql_operations.h"
#include "tests/desktop/test_program_folder.h"
#include "tests/support/answer_matchers.h"
#include "tests/support/gui_test_app.h"
#include "tests/support/temp_dir.h"

namespace {

using vx::DateTime;

struct DueCase {
  const char* mode;
  const char* weekday;
  const char* day;
  const char* month;
  const char* date;
  DateTime now;
  bool due;
};

TEST(ReminderRules, RecurringReminderFallsDueOnItsDay) {
  const DateTime saturday{2026, 12, 12, 10, 0, 0};
  const DueCase cases[] = {
      {"1", "7", "", "", "", saturday, true},  // 1 Sunday ... 7 Saturday
      {"1", "07", "", "", "", saturday, false},
      {"1", "1", "", "", "", saturday, false},
      {"1", "1", "", "", "", {2024, 3, 3, 0, 0, 0}, true},
      {"2", "", "12", "", "", saturday, true},
      {"2", "", "012", "", "", saturday, false},
      {"2", "", "12 ", "", "", saturday, false},
      {"3", "", "12", "12", "", saturday, true},
      {"3", "", "12", "11", "", saturday, false},
      {"3", "", "1", "1", "", {2027, 1, 1, 0, 0, 1}, true},
      // once: the whole days from 提醒日期 to now are the number in 日
      {"4", "", "3", "", "2026-12-9", saturday, true},
      {"4", "", "3", "", "2026-12-09", saturday, true},
      {"4", "", "2", "", "2026-12-9", saturday, false},
      {"4", "", "12", "", "2026-11-30", saturday, true},
      {"4", "", "3", "", "2026-12-30", {2027, 1, 2, 23, 59, 59}, true},
      {"4", "", "2", "", "2024-2-28", {2024, 3, 1, 8, 0, 0}, true},
      {"4", "", "2", "", "2023-2-28", {2023, 3, 1, 8, 0, 0}, false},
      {"4", "", "0", "", "2026-12-11 12:00:00", saturday, true},  // 22 hours: 0 days
      {"4", "", "1", "", "2026-12-11 12:00:00", saturday, false},
      {"4", "", "", "", "2026-12-12", saturday, true},
      {"4", "", "0", "", "next week", saturday, false},
      // no recurrence
      {"0", "7", "12", "12", "2026-12-12", saturday, false},
      {"", "7", "12", "12", "2026-12-12", saturday, false},
      {"5", "7", "12", "12", "2026-12-12", saturday, false},
  };
  for (const DueCase& c : cases) {
    vx::ReminderRow row;
    row.mode = c.mode;
    row.weekday = c.weekday;
    row.day = c.day;
    row.month = c.month;
    row.date = c.date;
    EXPECT_EQ(vx::IsRecurringReminderDue(row, c.now), c.due)
        << "mode " << c.mode << " 周 " << c.weekday << " 日 " << c.day << " 月 " << c.month
        << " 提醒日期 " << c.date << " on " << vx::DateTimeText(c.now);
  }
}

TEST(ReminderRules, StartIsComparedAsADate) {
  const DateTime now{2026, 12, 12, 10, 0, 0};
  struct Case {
    const char* date;
    const char* time;
    bool started;
  } cases[] = {
      {"2026-9-1", "", true},  // as texts "2026-9-1" would sort after "2026-12-12"
      {"2026-12-13", "", false},
      {"2027-1-1", "", false},
      {"2026-12-12", "2026-12-12 10:00:00", true},
      {"2026-12-12", "2026-12-12 10:00:01", false},
      {"2026-12-1", "2026-12-1 9:05", true},
      {"", "", true},
      {"soon", "", false},
      {"2026-12-12", "later", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(vx::IsReminderStarted(c.date, c.time, now), c.started) << c.date << " | " << c.time;
}

TEST(ReminderPeriod, MinutesBecomeWholeMillisecondsWithinAnInt) {
  struct Case {
    const char* minutes;
    int ms;
  } cases[] = {{"", 300000},       {"0", 300000},        {"-2", 300000},     {"abc", 300000},
               {"1e-08", 300000},  {"1e400", 300000},    {"0.5", 30000},     {"0.7", 42000},
               {"5", 300000},      {" 2.5分钟", 150000}, {"0.00001", 1},     {"1e30", INT_MAX},
               {"35791", 2147460000}, {"35792", INT_MAX}};
  for (const Case& c : cases)
    EXPECT_EQ(vx::ReminderPeriodMilliseconds(c.minutes), c.ms) << "'" << c.minutes << "'";
}

// The main window with the recording viewer and pop-up in its program folder.
class ReminderArea : public ::testing::Test {
 protected:
  explicit ReminderArea(const char* folderName = "reminders") : folder{folderName} {}
  void SetUp() override {
    folder.WriteSystemInfo("显示名", "副标题");
    folder.WriteImages();
    folder.WriteConnection();
    folder.WriteUserInfo("", "admin", "管理员");
    vx::test::AddAccount(folder, "admin", "pw", "管理员");
    vx::IniWrite(folder.file("sysset.ini"), "vextoraset", "nostepwin", "Y");
    vx::InitMessageCaption();
    folder.CopyModule("notelist.so", std::getenv("VX_FIXTURE_MODULE_DIR"));
    folder.CopyModule("alertpop.so", std::getenv("VX_FIXTURE_MODULE_DIR"));
    ::setenv("VX_FIXTURE_LOG", log.c_str(), 1);
  }
  std::string Calls() {
    return std::filesystem::exists(log) ? vx::testing::ReadFile(log) : std::string();
  }
  void ClearCalls() { std::filesystem::remove(log); }

  vx::test::TestProgramFolder folder;
  std::string log = folder.file("calls.log");
  vx::ScriptedMessagePort port;
  vx::ScopedMessagePort scoped{port};
};

void ReleaseLeft(QWidget* w) {
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QApplication::sendEvent(w, &release);
}

TEST_F(ReminderArea, CountPopUpAndPeriodAtStart) {
  folder.Exec("insert into system_info ([项目],[项目值]) values ('提醒刷新周期','0.5')");
  QMainWindow* w = vx::MainWindow::Load()->window();
  // Nothing due: "0" and no pop-up.
  EXPECT_EQ(vx::FindComponentAs<QLabel>(w, "提醒数")->text().toStdString(), "0");
  EXPECT_EQ(Calls(), "");
  EXPECT_EQ(vx::FindComponentAs<vx::TimerComponent>(w, "时钟2")->interval(), 30000);
  // The seeds are there after the start.
  EXPECT_EQ(vx::test::Reached(vx::CountRecords(folder.db(), "system_dx", "[对象名称]='联系人'")), "1");
  EXPECT_EQ(vx::test::Reached(vx::CountRecords(folder.db(), "setup_biaodan", "[表单名称]='事务'")), "1");

  // One due: the tick counts it and calls the pop-up with the live connection.
  folder.Exec("insert into list_tx ([提醒编号],[提醒标题],[提醒日期]) values ('1','甲','2000-1-1')");
  folder.Exec("insert into list_tx_js ([提醒编号],[提醒用户],[接收状态]) values ('1','admin','')");
  emit vx::FindComponentAs<vx::TimerComponent>(w, "时钟2")->tick();
  EXPECT_EQ(vx::FindComponentAs<QLabel>(w, "提醒数")->text().toStdString(), "1");
  EXPECT_EQ(Calls(), "popup|1\n");
  EXPECT_EQ(vx::FindComponentAs<vx::ListView>(w, "提醒_超级框")->rowCount(), 1);
  delete w;
}

// The pop-up and the wizard open over the main window once it is shown and
// has painted its first frame, its whole start-up done (the reminder list
// filled): the pop-up first. Nothing opens while the window is not shown.
TEST_F(ReminderArea, ThePopUpAndTheWizardComeOverThePaintedMainWindow) {
  folder.Exec("insert into list_tx ([提醒编号],[提醒标题],[提醒日期]) values ('1','甲','2000-1-1')");
  folder.Exec("insert into list_tx_js ([提醒编号],[提醒用户],[接收状态]) values ('1','admin','')");
  vx::IniWrite(folder.file("sysset.ini"), "vextoraset", "nostepwin", "N");
  folder.CopyModule("guidewiz.so", std::getenv("VX_FIXTURE_MODULE_DIR"));
  ::setenv("VX_FIXTURE_SHOWN", "1", 1);
  vx::MainWindow* shell = vx::MainWindow::Load();
  QMainWindow* w = shell->window();
  QApplication::processEvents();
  EXPECT_EQ(Calls(), "");
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(vx::FindComponentAs<vx::ListView>(w, "提醒_超级框")->rowCount(), 1);
  EXPECT_EQ(vx::FindComponentAs<QLabel>(w, "提醒数")->text().toStdString(), "1");
  shell->ShowMaximised();
  EXPECT_TRUE(vx::testing::ProcessEventsUntil([&] { return Calls().find("wizard") != std::string::npos; }));
  ::unsetenv("VX_FIXTURE_SHOWN");
  EXPECT_EQ(Calls(), "popup|1|on screen\nwizard|on screen\n");
  delete w;
}

// A tick that comes while the handler of an earlier one is still inside an
// outside call that runs a loop of its own is skipped; afterwards ticks run
// again.
TEST_F(ReminderArea, ATickWhileAnEarlierOneIsStillHandledIsSkipped) {
  folder.Exec("insert into list_tx ([提醒编号],[提醒标题]) values ('1','甲')");
  folder.Exec("insert into list_tx_js ([提醒编号],[提醒用户],[接收状态]) values ('1','admin','')");
  QMainWindow* w = vx::MainWindow::Load()->window();
  auto* timer = vx::FindComponentAs<vx::TimerComponent>(w, "时钟2");
  ClearCalls();
  ::setenv("VX_FIXTURE_PUMP", "1", 1);
  // The second tick arrives while the first one is inside the pop-up.
  QMetaObject::invokeMethod(timer, &vx::TimerComponent::tick, Qt::QueuedConnection);
  emit timer->tick();
  ::unsetenv("VX_FIXTURE_PUMP");
  QApplication::processEvents();
  EXPECT_EQ(Calls(), "popup|1\n");
  emit timer->tick();
  EXPECT_EQ(Calls(), "popup|1\npopup|1\n");
  delete w;
}

// The same with the suite's own pop-up in place of the recording one, in a
// folder of its own: a library loaded once from a path stays loaded there.
class SuitePopUp : public ReminderArea {
 protected:
  SuitePopUp() : ReminderArea("reminders_suite_pop_up") {}
  void SetUp() override {
    ReminderArea::SetUp();
    folder.CopyModule("alertpop.so", "");
  }
};

// Calls `seen` with each event of `type` that reaches `watched` (every
// object's, when `watched` is the application), before it is handled.
class EventSeen : public QObject {
 public:
  EventSeen(QObject* watched, QEvent::Type type, std::function<void(QObject*)> seen)
      : watched_(watched), type_(type), seen_(std::move(seen)) {
    watched_->installEventFilter(this);
  }
  ~EventSeen() override {
    if (watched_) watched_->removeEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* target, QEvent* event) override {
    if (event->type() == type_) seen_(target);
    return false;
  }

 private:
  QPointer<QObject> watched_;
  QEvent::Type type_;
  std::function<void(QObject*)> seen_;
};

// The suite's pop-up on a short period. A business window the user opens
// while the pop-up shows, and keeps open after the pop-up is closed: the
// pop-up comes again at the next tick all the same, over that window. One
// pop-up at a time: while one shows, neither the ticks nor the count after
// the viewer (标签4) bring a second. The handler of a tick has returned
// before the timer's next tick comes, before the window opens and while it
// is open alike.
TEST_F(SuitePopUp, ComesAgainWhileAWindowOpenedUnderItStaysOpen) {
  folder.Exec("insert into system_info ([项目],[项目值]) values ('提醒刷新周期','0.001')");
  folder.Exec("insert into list_tx ([提醒编号],[提醒标题],[提醒日期]) values ('1','甲','2000-1-1')");
  folder.Exec("insert into list_tx_js ([提醒编号],[提醒用户],[接收状态]) values ('1','admin','')");
  QMainWindow* w = vx::MainWindow::Load()->window();
  auto* timer = vx::FindComponentAs<vx::TimerComponent>(w, "时钟2");
  ASSERT_EQ(timer->interval(), 60);

  auto shownPopUps = [] {
    std::vector<QDialog*> shown;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->isVisible() && top->objectName() == QStringLiteral("提醒弹窗"))
        shown.push_back(qobject_cast<QDialog*>(top));
    return shown;
  };
  // Each timer event starts a tick; the slot connected after the window's
  // own handler sees it returned.
  int ticks = 0;
  bool handling = false, tickInsideTick = false;
  EventSeen timerEvents(&timer->timer(), QEvent::Timer, [&](QObject*) {
    tickInsideTick = tickInsideTick || handling;
    handling = true;
    ++ticks;
  });
  QObject::connect(timer, &vx::TimerComponent::tick, timer, [&] { handling = false; });
  // The tick each pop-up was shown at, and how many were on screen then.
  std::vector<int> shownAtTick;
  size_t mostAtOnce = 0;
  EventSeen shows(qApp, QEvent::Show, [&](QObject* target) {
    if (target->objectName() != QStringLiteral("提醒弹窗")) return;
    shownAtTick.push_back(ticks);
    mostAtOnce = std::max(mostAtOnce, shownPopUps().size());
  });

  QDialog business;  // a business window, modal as the library opens them
  business.setObjectName("住院登记");
  business.setWindowModality(Qt::ApplicationModal);
  QPointer<QDialog> first;
  bool openedWithTheFirstShown = false, cameAgain = false, done = false;
  int closedAtTick = 0;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    const std::vector<QDialog*> shown = shownPopUps();
    mostAtOnce = std::max(mostAtOnce, shown.size());
    // A fault that never brings the second pop-up ends the test after many
    // periods.
    if (done || (closedAtTick > 0 && ticks > closedAtTick + 100)) {
      done = true;
      for (QDialog* p : shown) p->reject();
      business.reject();
      return;
    }
    if (shownAtTick.empty()) return;
    if (!openedWithTheFirstShown) {
      ASSERT_EQ(shown.size(), 1u);
      first = shown.front();
      ReleaseLeft(vx::FindComponent(w, "标签4"));
      EXPECT_EQ(shownPopUps(), std::vector<QDialog*>{first.data()});
      // The user opens a window while the pop-up shows.
      openedWithTheFirstShown = true;
      QTimer::singleShot(0, [&] { business.exec(); });
      return;
    }
    if (!business.isVisible()) return;
    if (closedAtTick == 0) {
      // A few ticks come while it shows (and bring no second one).
      if (ticks < shownAtTick.front() + 3) return;
      ASSERT_TRUE(first && first->isVisible());
      first->findChild<QPushButton*>("知道了_按钮")->click();
      closedAtTick = ticks;
      return;
    }
    if (shown.empty()) return;
    cameAgain = true;  // the first is closed: this one is another
    // Over the window in use, so that it takes clicks there.
    EXPECT_EQ(shown.front()->windowHandle()->transientParent(), business.windowHandle());
    shown.front()->reject();
    done = true;
  });
  watch.start(10);
  EXPECT_TRUE(vx::testing::ProcessEventsUntil([&] { return done && !business.isVisible(); }));
  timer->setInterval(0);
  watch.stop();
  EXPECT_TRUE(openedWithTheFirstShown);
  EXPECT_TRUE(cameAgain) << "no pop-up came while the window opened under the first stayed open";
  // The next tick after the first was closed brought the second.
  ASSERT_EQ(shownAtTick.size(), 2u);
  EXPECT_EQ(shownAtTick[1], closedAtTick + 1);
  EXPECT_EQ(mostAtOnce, 1u);
  EXPECT_FALSE(tickInsideTick) << "a tick came while the handler of the one before had not returned";
  delete w;
}

TEST_F(ReminderArea, CheckBoxRowCountAndTheViewer) {
  folder.Exec("insert into list_tx ([提醒编号],[提醒标题]) values ('1','甲'),('2','乙'),('3','丙')");
  folder.Exec("insert into list_tx_js ([提醒编号],[提醒用户],[接收状态]) values "
              "('1','admin','Y'),('2','admin',''),('3','admin','')");
  vx::MainWindow* shell = vx::MainWindow::Load();
  QMainWindow* w = shell->window();
  auto* list = vx::FindComponentAs<vx::ListView>(w, "提醒_超级框");
  auto* unread = vx::FindComponentAs<QCheckBox>(w, "选择框1");
  auto* rows = vx::FindComponentAs<QLineEdit>(w, "编辑框1");
  EXPECT_TRUE(unread->isChecked());
  EXPECT_EQ(list->rowCount(), 2);

  auto titles = [list] {
    std::string out;
    for (int r = 0; r < list->rowCount(); ++r)
      out += list->trueValue(r, list->columnByTitle("提醒标题"));
    return out;
  };
  unread->click();  // cleared: the received one is listed too
  EXPECT_EQ(titles(), "甲乙丙");
  rows->setText("2");
  unread->click();
  EXPECT_EQ(titles(), "乙丙");
  rows->setText("1 or 1=1");  // no number: no limit, and never in the statement
  unread->click();
  EXPECT_EQ(titles(), "甲乙丙");

  // The label opens the viewer and counts again afterwards; the count label
  // and a list row open it too. Due reminders call the pop-up on recount.
  ClearCalls();
  const std::string viewer = "viewer|" + std::to_string(shell->handle()) + "|" +
                             vx::ShellConnectionRef() + "||\n";
  ReleaseLeft(vx::FindComponent(w, "标签4"));
  EXPECT_EQ(Calls(), viewer + "popup|1\n");
  ClearCalls();
  ReleaseLeft(vx::FindComponent(w, "提醒数"));
  emit list->cellActivated(0, 1);
  EXPECT_EQ(Calls(), viewer + viewer);
  delete w;
}

}  // namespace
