#pragma once
// Dates and times as the database keeps them: texts. The formatting here is
// pure; only the date conditions read the database kind from lib/Connect.dat.
#include <compare>
#include <functional>
#include <optional>
#include <string>

class QDateTime;

namespace vx {

// A calendar date with time of day, local time, proleptic Gregorian calendar.
// Fields are expected to form a real date (ParseDateText only returns such).
struct DateTime {
  int year = 1900;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;

  auto operator<=>(const DateTime&) const = default;
  bool operator==(const DateTime&) const = default;
};

// Days since 1970-01-01 of a civil date, and back (any year, no 400-year limit).
long long DaysFromCivil(int year, int month, int day);
DateTime CivilFromDays(long long days);
bool IsValidDate(int year, int month, int day);
// Seconds since 1970-01-01 00:00:00 of a date and time, and back.
long long SecondsSinceEpoch(const DateTime& dt);
DateTime DateTimeFromSeconds(long long seconds);

// The same time of day `days` calendar days later (or earlier).
DateTime AddDays(const DateTime& dt, long long days);

// "2024-3-5": the date moved by `days`, no leading zeros.
std::string DateText(const DateTime& dt, long long days = 0);
// "2024-03-05 08:07:09".
std::string DateTimeText(const DateTime& dt);
// "14:03:07", or "14:03" when withoutSeconds is not 0.
std::string TimeText(const DateTime& dt, int withoutSeconds = 0);

// Reads every date text the system meets: its own forms with or without
// leading zeros ("2024-3-5", "2024-03-05 08:07:09", "2024-3-5 8:07"), a "T"
// between date and time, fractions of a second and a trailing zone ("Z",
// "+00", "+08:00", "-0530") as the server engines write them. The zone is
// dropped: texts are compared as the wall-clock time they show. Surrounding
// blanks are ignored; anything else that is not a real date gives nothing.
std::optional<DateTime> ParseDateText(const std::string& text);

// Date conditions for WHERE clauses. `withTime` 1 writes the date-time text
// (or only the time text when `timeOnly` is also 1); any other value writes
// the date text. The kind decides the literal's delimiter: "#" for kind 5,
// "'" otherwise.
std::string SqlDateConditionForKind(const std::string& kindText, const std::string& column,
                                    const DateTime& dt, int withTime = 0,
                                    const std::string& op = "=", int timeOnly = 0);
// The same over lib/Connect.dat, read on every call so that a changed
// database kind applies at once.
std::string SqlDateCondition(const std::string& column, const DateTime& dt, int withTime = 0,
                             const std::string& op = "=", int timeOnly = 0);
// The column written as "[" + column + "]".
std::string SqlDateConditionBracketed(const std::string& column, const DateTime& dt,
                                      int withTime = 0, const std::string& op = "=",
                                      int timeOnly = 0);

// The local clock every "now" of the system reads: the computer's local time,
// or the clock a test installs (an empty function restores the computer's).
DateTime LocalDateTimeNow();
using LocalClock = std::function<DateTime()>;
void SetLocalClock(LocalClock clock);

// Bridges for the widget edge (date boxes, the local clock).
DateTime DateTimeFromQt(const QDateTime& qt);
QDateTime DateTimeToQt(const DateTime& dt);

}  // namespace vx
