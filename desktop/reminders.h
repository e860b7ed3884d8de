#pragma once
// The reminder area of the main window's left panel: the count of due,
// unreceived reminders of the signed-in user (`提醒数`), the latest reminders
// (`提醒_超级框`), the refresh timer `时钟2`, and the outside viewer and
// pop-up. At start-up it also runs the daily pass once per server day and
// keeps the two rows other modules rely on (object 联系人, form 事务).
#include <optional>
#include <string>
#include <vector>

#include "platform/odbc/answer.h"
#include "platform/odbc/database_ref.h"
#include "shared/date_text.h"

class QLabel;
class QWidget;

namespace vx {

class TimerComponent;

// The period of `时钟2` in ms for the system item 提醒刷新周期 (minutes, may
// be fractional): 5 minutes for an empty, non-numeric, zero, negative or
// non-finite value; fractions of a millisecond cut off; at least 1 ms and at
// most the largest int.
int ReminderPeriodMilliseconds(const std::string& minutesText);

// The 提醒编号 of the recurring reminders due on the day of `now`, in the
// order of list_tx (each once); nullopt when they could not be read (the
// read failed, or the database could not be reached).
std::optional<std::vector<std::string>> DueRecurringReminders(DatabaseRef& db, const DateTime& now);

// The daily pass: every recipient who already received a recurring reminder
// that falls due today gets it back as unread, so that it is counted, listed
// and popped up again on its day. False when it did not finish: what falls
// due could not be read (nothing is given back), or a write failed.
bool RunDailyReminderPass(DatabaseRef& db, const DateTime& now);

// Runs the daily pass when the server's date differs from the stored
// 提醒触发日期 (compared as dates), then stores the server's date; the first
// program started on a server day does it, later ones skip it. True when the
// pass ran. Nothing runs when the server's time cannot be read (or the
// database cannot be reached), and the day stays unstored when the pass
// did not finish.
bool RunDailyPassOncePerDay(DatabaseRef& db);

// Inserts the object row 联系人 (system_dx) and the form row 事务
// (setup_biaodan) when they are missing; existing rows are left alone, and so
// is a row the database could not be reached for.
void SeedReminderRows(DatabaseRef& db);

// The number of the signed-in user's unreceived reminders that have started
// at the server's time (0 when the time cannot be read); unreachable when
// the database could not be reached.
Answer<int> CountDueReminders(DatabaseRef& db);

// Counts and shows the count in `countLabel` (when given); the count. While
// the database cannot be reached the label keeps what it shows.
Answer<int> ShowReminderCount(DatabaseRef& db, QLabel* countLabel);

// Calls the outside pop-up 提醒实时弹窗 with the address of `db`, valid for
// the length of the call.
void OfferDueReminders(DatabaseRef& db);

// Counts, shows the count and, when it is not 0, offers the due reminders in
// the pop-up. The count.
Answer<int> RefreshReminderCount(DatabaseRef& db, QLabel* countLabel);

// Start-up: daily pass, seeds, first count, the timer's period. The count as
// text; the caller offers the due reminders once the main window is on
// screen.
std::string StartReminders(DatabaseRef& db, TimerComponent* timer, QLabel* countLabel);

// Reloads `提醒_超级框` of the main window on the main connection: at most the
// number in `编辑框1` rows, only unread ones while `选择框1` is checked. False
// (the list as it was) when the database could not be reached.
bool LoadReminderList(QWidget* mainWindow);

// Calls the outside viewer 提醒查看 over the window.
void OpenReminderViewer(QWidget* mainWindow);

// Binds the reminder handlers of the main window (timer tick, check box, the
// two labels, the list's activation). The check box starts checked, as the
// start-up list shows unread reminders only.
void BindReminderHandlers(QWidget* mainWindow);

}  // namespace vx
