/*
 * Decides which of a user's reminders are due. It reads the rows of a join of list_tx with
 * list_tx_js and compares their date texts here. ReadUserReminders builds and runs the query and
 * turns each row into a ReminderRow. DueReminders keeps the unread rows that IsReminderStarted
 * accepts at a given moment, and IsRecurringReminderDue matches a row's recurrence fields against
 * the calendar day.
 */
#include "shared/reminder_rules.h"

#include <cmath>

#include "platform/odbc/odbc_result.h"
#include "shared/number_text.h"
#include "shared/sql_operations.h"
#include "shared/sql_text.h"

namespace vx {
namespace {

// Rounds toward negative infinity, whereas C++ division truncates toward zero. For -1 / 86400 the
// quotient is 0, but the remainder is nonzero and the signs differ, so the result is -1.
long long FloorDiv(long long a, long long b) {
  long long q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

bool IsBlank(const std::string& text) {
  return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

}  // namespace

// The whole text must match exactly, so " 1" or "01" give None.
ReminderMode ReminderModeFromText(const std::string& text) {
  if (text == "1") return ReminderMode::Weekly;
  if (text == "2") return ReminderMode::Monthly;
  if (text == "3") return ReminderMode::Yearly;
  if (text == "4") return ReminderMode::Once;
  return ReminderMode::None;
}

ReminderRow ReminderRowAt(const QueryResult& result) {
  ReminderRow r;
  r.id = result.text("ID");
  r.number = result.text("提醒编号");
  r.title = result.text("提醒标题");
  r.content = result.text("提醒内容");
  r.sender = result.text("发送人");
  r.mode = result.text("提醒方式");
  r.weekday = result.text("周");
  r.day = result.text("日");
  r.month = result.text("月");
  r.date = result.text("提醒日期");
  r.time = result.text("提醒时间");
  // Only an exact uppercase "Y" counts as received.
  r.received = result.text("接收状态") == "Y";
  return r;
}

int WeekdayNumber(const DateTime& dt) {
  // 1970-01-01 was a Thursday (number 5).
  const long long days = DaysFromCivil(dt.year, dt.month, dt.day);
  // The second modulo keeps the result in 0..6 for days before 1970. Day -1 gives (3 % 7 + 7) % 7
  // = 3, so 1969-12-31 is 4, a Wednesday.
  return static_cast<int>(((days + 4) % 7 + 7) % 7) + 1;
}

bool IsRecurringReminderDue(const ReminderRow& row, const DateTime& now) {
  switch (ReminderModeFromText(row.mode)) {
    case ReminderMode::Weekly:
      return row.weekday == std::to_string(WeekdayNumber(now));
    case ReminderMode::Monthly:
      return row.day == std::to_string(now.day);
    case ReminderMode::Yearly:
      return row.day == std::to_string(now.day) && row.month == std::to_string(now.month);
    case ReminderMode::Once: {
      const std::optional<DateTime> from = ParseDateText(row.date);
      if (!from) return false;
      // Because of floor division, a 提醒日期 still ahead of now gives -1 days rather than 0.
      const long long days = FloorDiv(SecondsSinceEpoch(now) - SecondsSinceEpoch(*from), 86400);
      // 日 is compared as a number, not as text.
      return CompareNumbers(static_cast<double>(days), TextToNumber(row.day)) == 0;
    }
    case ReminderMode::None:
      break;
  }
  return false;
}

bool IsReminderStarted(const std::string& date, const std::string& time, const DateTime& now) {
  if (!IsBlank(date)) {
    const std::optional<DateTime> d = ParseDateText(date);
    if (!d) return false;
    // Only calendar days are compared, so a time of day inside 提醒日期 does not hold the reminder
    // back on that day.
    if (DaysFromCivil(d->year, d->month, d->day) > DaysFromCivil(now.year, now.month, now.day))
      return false;
  }
  if (!IsBlank(time)) {
    const std::optional<DateTime> t = ParseDateText(time);
    // Here the full moment counts, so a 提醒时间 later than now on the same day keeps the reminder
    // back.
    if (!t || *t > now) return false;
  }
  return true;
}

Answer<std::vector<ReminderRow>> ReadUserReminders(DatabaseRef& db, const std::string& login,
                                                   bool unreadOnly) {
  std::string sql =
      "select list_tx.*,list_tx_js.[接收状态] from list_tx,list_tx_js where "
      "list_tx.[提醒编号]=list_tx_js.[提醒编号] and list_tx_js.[提醒用户]=" +
      Quote(login);
  if (unreadOnly) sql += " and list_tx_js.[接收状态]<>'Y'";
  sql += " order by list_tx.[ID]";
  std::vector<ReminderRow> rows;
  QueryResult result = RunQuery(db, sql);
  // This is checked before ok() so that an outage reaches the caller as no answer instead of as an
  // empty list.
  if (result.unreachable()) return Answer<std::vector<ReminderRow>>::Unreachable();
  if (!result.ok()) return rows;
  for (result.moveFirst(); !result.atEnd(); result.moveNext())
    rows.push_back(ReminderRowAt(result));
  return rows;
}

Answer<std::vector<ReminderRow>> DueReminders(DatabaseRef& db, const std::string& login,
                                              const DateTime& now) {
  return ReadUserReminders(db, login, true).map([&now](const std::vector<ReminderRow>& unread) {
    std::vector<ReminderRow> due;
    for (const ReminderRow& row : unread)
      if (IsReminderStarted(row.date, row.time, now)) due.push_back(row);
    return due;
  });
}

int MarkReminderReceived(DatabaseRef& db, const std::string& number, const std::string& login) {
  // Returns 1 whenever the update ran, even when no row matched the number and login.
  return UpdateRecords(db, "list_tx_js", "[接收状态]='Y'",
                       "[提醒编号]=" + Quote(number) + " and [提醒用户]=" + Quote(login));
}

}  // namespace vx
