#include "desktop/reminders.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <set>

#include "desktop/form_components.h"
#include "desktop/module_launcher.h"
#include "desktop/shell_database.h"
#include "desktop/shell_globals.h"
#include "desktop/startup_settings.h"
#include "platform/odbc/odbc_result.h"
#include "platform/ui/form_loader.h"
#include "platform/ui/list_view.h"
#include "shared/local_files.h"
#include "shared/number_text.h"
#include "shared/outage.h"
#include "shared/reminder_rules.h"
#include "shared/sql_operations.h"
#include "shared/sql_text.h"

namespace vx {
namespace {

constexpr int kDefaultPeriodMs = 5 * 60000;

// Calls a function when the left mouse button is released over a control
// (labels have no click of their own).
class LeftReleaseFilter : public QObject {
 public:
  LeftReleaseFilter(QObject* parent, std::function<void()> action)
      : QObject(parent), action_(std::move(action)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
      action_();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> action_;
};

void OnLeftRelease(QWidget* control, std::function<void()> action) {
  if (control) control->installEventFilter(new LeftReleaseFilter(control, std::move(action)));
}

}  // namespace

int ReminderPeriodMilliseconds(const std::string& minutesText) {
  const double minutes = TextToNumber(minutesText);
  if (!std::isfinite(minutes) || minutes <= 1e-07) return kDefaultPeriodMs;
  // A product like 0.7 × 60000 may land a hair below the whole number it
  // stands for; the tolerance keeps it from losing a millisecond.
  const double ms = std::floor(minutes * 60000.0 + 1e-06);
  if (!std::isfinite(ms) || ms >= static_cast<double>(INT_MAX)) return INT_MAX;
  return ms < 1.0 ? 1 : static_cast<int>(ms);
}

std::optional<std::vector<std::string>> DueRecurringReminders(DatabaseRef& db, const DateTime& now) {
  std::vector<std::string> due;
  QueryResult rows = RunQuery(db, "select * from list_tx where [提醒方式]<>'0' and [提醒方式]<>''");
  if (rows.unreachable() || !rows.ok()) return std::nullopt;
  std::set<std::string> seen;
  for (rows.moveFirst(); !rows.atEnd(); rows.moveNext()) {
    const ReminderRow r = ReminderRowAt(rows);
    if (IsRecurringReminderDue(r, now) && seen.insert(r.number).second) due.push_back(r.number);
  }
  return due;
}

bool RunDailyReminderPass(DatabaseRef& db, const DateTime& now) {
  // Nothing is given back from what could not be read; a write that failed
  // ends the pass unfinished.
  const std::optional<std::vector<std::string>> due = DueRecurringReminders(db, now);
  if (!due) return false;
  for (const std::string& number : *due)
    if (UpdateRecords(db, "list_tx_js", "[接收状态]=''",
                      "[提醒编号]=" + Quote(number) + " and [接收状态]='Y'") != 1)
      return false;
  return true;
}

bool RunDailyPassOncePerDay(DatabaseRef& db) {
  const Answer<std::string> stored = SelectFieldByKey(db, "system_info", "项目值", "项目", "提醒触发日期");
  const Answer<std::optional<DateTime>> serverNow = ServerDateTime(db);
  if (stored.unreachable() || serverNow.unreachable() || !serverNow.value()) return false;
  const DateTime now = *serverNow.value();
  const std::string today = DateText(now, 0);
  // The stored day is compared as a date: "2026-03-05" is the day 2026-3-5.
  const std::optional<DateTime> storedDay = ParseDateText(stored.value());
  if (storedDay && storedDay->year == now.year && storedDay->month == now.month &&
      storedDay->day == now.day)
    return false;
  // A pass that did not finish leaves the day to the next start, which
  // gives those reminders back.
  if (!RunDailyReminderPass(db, now)) return false;
  const Answer<int> known = RecordExists(db, "system_info", "[项目]='提醒触发日期'");
  if (known.unreachable()) return true;
  if (known.value())
    UpdateRecords(db, "system_info", "[项目值]=" + Quote(today), "[项目]='提醒触发日期'");
  else
    InsertRecord(db, "system_info",
                 "([项目],[项目值]) values ('提醒触发日期'," + Quote(today) + ")");
  return true;
}

void SeedReminderRows(DatabaseRef& db) {
  const Answer<int> contacts = RecordExists(db, "system_dx", "[对象名称]='联系人'");
  if (!contacts.unreachable() && !contacts.value()) {
    const Answer<std::string> table = ObjectDataTable(db, "联系人");
    if (!table.unreachable())
      InsertRecord(db, "system_dx",
                   "([对象编号],[对象名称],[数据表],[分类字段名],[分类设置名],[索引字段名],[流水],"
                   "[流水位数]) values ('DXTXC','联系人'," +
                       Quote(table.value()) + ",'分类码','联系人','联系人编号','1','4')");
  }
  const Answer<int> affairs = RecordExists(db, "setup_biaodan", "[表单名称]='事务'");
  if (!affairs.unreachable() && !affairs.value())
    InsertRecord(db, "setup_biaodan",
                 "([表单名称],[表单标题],[表单编号],[流水位数],[码头],[流水],[库],[表],[日期字段],"
                 "[索引]) values ('事务','事务','SW1001','4','','1','list_js','','添加日期','事务编号')");
}

Answer<int> CountDueReminders(DatabaseRef& db) {
  const Answer<std::optional<DateTime>> now = ServerDateTime(db);
  if (now.unreachable()) return Answer<int>::Unreachable();
  if (!now.value()) return 0;
  return DueReminders(db, ReadUserInfoFile(), *now.value()).map([](const std::vector<ReminderRow>& due) {
    return static_cast<int>(due.size());
  });
}

Answer<int> ShowReminderCount(DatabaseRef& db, QLabel* countLabel) {
  const Answer<int> n = CountDueReminders(db);
  // An outage is not "no reminders": the label keeps what it shows.
  if (n.unreachable()) return n;
  if (countLabel) countLabel->setText(QString::number(n.value()));
  return n;
}

void OfferDueReminders(DatabaseRef& db) {
  // The pop-up reads the connection through the address it is given, for the
  // length of the call only.
  CallModuleExport("alertpop.so", "提醒实时弹窗", reinterpret_cast<intptr_t>(&db));
}

Answer<int> RefreshReminderCount(DatabaseRef& db, QLabel* countLabel) {
  const Answer<int> n = ShowReminderCount(db, countLabel);
  if (!n.unreachable() && n.value() != 0) OfferDueReminders(db);
  return n;
}

std::string StartReminders(DatabaseRef& db, TimerComponent* timer, QLabel* countLabel) {
  RunDailyPassOncePerDay(db);
  SeedReminderRows(db);
  const Answer<int> count = ShowReminderCount(db, countLabel);
  // A period the database could not be reached for is the default one.
  if (timer)
    timer->setInterval(ReminderPeriodMilliseconds(
        SelectFieldByKey(db, "system_info", "项目值", "项目", "提醒刷新周期").valueOr("")));
  return std::to_string(count.valueOr(0));
}

bool LoadReminderList(QWidget* mainWindow) {
  if (!mainWindow || !Shell().mainDatabase) return true;
  auto* rows = FindComponentAs<QLineEdit>(mainWindow, "编辑框1");
  auto* unread = FindComponentAs<QCheckBox>(mainWindow, "选择框1");
  return FillReminderList(*Shell().mainDatabase, mainWindow,
                          ReminderListStatement(ReadUserInfoFile(),
                                                rows ? rows->text().toStdString() : std::string(),
                                                unread && unread->isChecked()));
}

void OpenReminderViewer(QWidget* mainWindow) {
  if (!mainWindow) return;
  CallModuleExport("notelist.so", "提醒查看", static_cast<intptr_t>(mainWindow->winId()),
                   ShellConnectionRef(), "", "");
}

void BindReminderHandlers(QWidget* w) {
  auto* count = FindComponentAs<QLabel>(w, "提醒数");
  if (auto* unread = FindComponentAs<QCheckBox>(w, "选择框1")) {
    unread->setChecked(true);
    QObject::connect(unread, &QCheckBox::clicked, w, [w] {
      if (!LoadReminderList(w)) TellDatabaseUnreachable();
    });
  }
  if (auto* timer = FindComponentAs<TimerComponent>(w, "时钟2")) {
    // A tick that comes while an earlier one is still being handled is
    // skipped: the handler never runs inside itself.
    auto busy = std::make_shared<bool>(false);
    QObject::connect(timer, &TimerComponent::tick, w, [w, count, busy] {
      if (*busy || !Shell().mainDatabase) return;
      *busy = true;
      // While the database cannot be reached the list keeps its rows too;
      // nobody asked, so nothing is said.
      if (!RefreshReminderCount(*Shell().mainDatabase, count).unreachable()) LoadReminderList(w);
      *busy = false;
    });
  }
  OnLeftRelease(FindComponent(w, "标签4"), [w, count] {
    OpenReminderViewer(w);
    if (Shell().mainDatabase) RefreshReminderCount(*Shell().mainDatabase, count);
  });
  OnLeftRelease(count, [w] { OpenReminderViewer(w); });
  if (auto* list = FindComponentAs<ListView>(w, "提醒_超级框"))
    QObject::connect(list, &ListView::cellActivated, w,
                     [w](int, int) { OpenReminderViewer(w); });
}

}  // namespace vx
