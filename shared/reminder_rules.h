#pragma once
// Reminders (list_tx, one row per recipient in list_tx_js): which of a user's
// reminders have started, and on which days a recurring reminder falls due.
// Reminder dates are texts without leading zeros ("2026-3-5"), so the server
// never compares them: rows are chosen by the other conditions and their
// dates are read and compared here.
#include <string>
#include <vector>

#include "platform/odbc/answer.h"
#include "platform/odbc/database_ref.h"
#include "shared/date_text.h"

namespace vx {
class QueryResult;

// list_tx.提醒方式
enum class ReminderMode { None, Weekly, Monthly, Yearly, Once };
// "1" weekly, "2" monthly, "3" yearly, "4" once; anything else ("0", "") none.
ReminderMode ReminderModeFromText(const std::string& text);

// One reminder of one recipient.
struct ReminderRow {
  std::string id;        // list_tx.ID
  std::string number;    // 提醒编号
  std::string title;     // 提醒标题
  std::string content;   // 提醒内容
  std::string sender;    // 发送人
  std::string mode;      // 提醒方式
  std::string weekday;   // 周
  std::string day;       // 日
  std::string month;     // 月
  std::string date;      // 提醒日期
  std::string time;      // 提醒时间
  bool received = false; // list_tx_js.接收状态 is "Y"
};

// The reminder in the current row of a query over list_tx (the receipt
// status only when the query reads list_tx_js.接收状态 too). The caller has
// asked `result` unreachable() first.
ReminderRow ReminderRowAt(const QueryResult& result);

// The weekday number of a date: 1 Sunday, 2 Monday, ..., 7 Saturday.
int WeekdayNumber(const DateTime& dt);

// Whether a recurring reminder falls due on the day of `now`. The texts are
// compared with the day's numbers written without leading zeros:
//   weekly   周 is the weekday number
//   monthly  日 is the day of the month
//   yearly   日 is the day and 月 the month
//   once     the whole days from 提醒日期 to `now` (rounded down) are the
//            number in 日; a 提醒日期 that is no date is never due
// A reminder without recurrence is never due here.
bool IsRecurringReminderDue(const ReminderRow& row, const DateTime& now);

// Whether a reminder has started at `now`: its 提醒日期 is on or before the
// day of `now` and its 提醒时间 on or before `now`. An empty text puts no
// bound; a text that is no date keeps the reminder back.
bool IsReminderStarted(const std::string& date, const std::string& time, const DateTime& now);

// The reminders addressed to `login`, lowest ID first; with `unreadOnly` only
// those not yet received. A failed query gives no rows; one that could not
// reach the database gives no answer.
Answer<std::vector<ReminderRow>> ReadUserReminders(DatabaseRef& db, const std::string& login,
                                                   bool unreadOnly);

// The unread reminders of `login` that have started at `now`.
Answer<std::vector<ReminderRow>> DueReminders(DatabaseRef& db, const std::string& login,
                                              const DateTime& now);

// Marks the reminder `number` as received by `login` (list_tx_js.接收状态
// "Y"); 1 when the update ran. The reminder modules of the suite use it.
int MarkReminderReceived(DatabaseRef& db, const std::string& number, const std::string& login);

}  // namespace vx
