/*
 * Converts between calendar dates and day or second counts, formats dates and times as text,
 * parses date-time text and builds SQL date comparisons. Day arithmetic goes through DaysFromCivil
 * and CivilFromDays, with 1970-01-01 as day 0; second counts build on them at 86400 seconds a day.
 * ParseDateText accepts text only after IsValidDate and the time-field range checks pass.
 */
#include "shared/date_text.h"

#include <QDateTime>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "shared/number_text.h"

namespace vx {

// Civil-date arithmetic on a day count (the well-known era-based algorithm),
// exact for every year the types can hold.
long long DaysFromCivil(int year, int month, int day) {
  // Years are counted from March, so the leap day falls last and January and February belong to
  // the year before. Example: 2000-03-01 gives era 5, yoe 0, doe 0, and 5·146097 − 719468 = 11017.
  long long y = static_cast<long long>(year) - (month <= 2 ? 1 : 0);
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long mp = (month + 9) % 12;
  const long long doy = (153 * mp + 2) / 5 + day - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

DateTime CivilFromDays(long long days) {
  days += 719468;
  // Adding 719468 moves day 0 to 0000-03-01, the start of an era; subtracting 146096 floors
  // negative counts.
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const long long doe = days - era * 146097;
  // Corrects for the leap days at 4-, 100- and 400-year steps, so the era's last day (doe 146096)
  // still gives year 399.
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  DateTime dt;
  dt.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // Months are numbered from March as 0, so mp 10 and 11 are January and February of the following
  // year.
  dt.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  dt.year = static_cast<int>(yoe + era * 400 + (dt.month <= 2 ? 1 : 0));
  return dt;
}

long long SecondsSinceEpoch(const DateTime& dt) {
  return DaysFromCivil(dt.year, dt.month, dt.day) * 86400LL + dt.hour * 3600LL +
         dt.minute * 60LL + dt.second;
}

DateTime DateTimeFromSeconds(long long seconds) {
  // Floor division sends a negative count to the day before with a non-negative time of day: −1
  // gives days −1 and ofDay 86399, which is 1969-12-31 23:59:59.
  const long long days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
  const long long ofDay = seconds - days * 86400;
  DateTime t = CivilFromDays(days);
  t.hour = static_cast<int>(ofDay / 3600);
  t.minute = static_cast<int>(ofDay % 3600 / 60);
  t.second = static_cast<int>(ofDay % 60);
  return t;
}

bool IsValidDate(int year, int month, int day) {
  if (month < 1 || month > 12 || day < 1) return false;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int last = kDays[month - 1];
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (month == 2 && leap) last = 29;
  return day <= last;
}

DateTime AddDays(const DateTime& dt, long long days) {
  // Going through the day count crosses month and year ends; the time of day is copied unchanged.
  DateTime moved = CivilFromDays(DaysFromCivil(dt.year, dt.month, dt.day) + days);
  moved.hour = dt.hour;
  moved.minute = dt.minute;
  moved.second = dt.second;
  return moved;
}

namespace {

// "0" put before the decimal digits and the last two characters kept.
std::string TwoDigits(int value) {
  // Example: 7 gives "07" and 12 gives "12"; a value of 100 or more keeps only its last two
  // digits.
  std::string text = "0" + std::to_string(value);
  return text.substr(text.size() - 2);
}

}  // namespace

std::string DateText(const DateTime& dt, long long days) {
  const DateTime d = days == 0 ? dt : AddDays(dt, days);
  // Written in place: a list shows one per row.
  char text[40];
  // Fields are not padded, so 2024-03-05 becomes "2024-3-5"; three signed ints and two dashes fit
  // within 40 characters.
  char* end = std::to_chars(text, text + 12, d.year).ptr;
  *end++ = '-';
  end = std::to_chars(end, end + 12, d.month).ptr;
  *end++ = '-';
  end = std::to_chars(end, end + 12, d.day).ptr;
  return std::string(text, end);
}

std::string DateTimeText(const DateTime& dt) {
  return std::to_string(dt.year) + "-" + TwoDigits(dt.month) + "-" + TwoDigits(dt.day) + " " +
         TwoDigits(dt.hour) + ":" + TwoDigits(dt.minute) + ":" + TwoDigits(dt.second);
}

std::string TimeText(const DateTime& dt, int withoutSeconds) {
  std::string text = TwoDigits(dt.hour) + ":" + TwoDigits(dt.minute);
  if (withoutSeconds == 0) text += ":" + TwoDigits(dt.second);
  return text;
}

namespace {

class Scanner {
 public:
  explicit Scanner(const std::string& text) : s_(text) {}
  bool atEnd() const { return i_ >= s_.size(); }
  char peek() const { return atEnd() ? '\0' : s_[i_]; }
  bool take(char c) {
    if (peek() != c) return false;
    ++i_;
    return true;
  }
  // 1 to maxDigits decimal digits.
  std::optional<int> number(int maxDigits) {
    int value = 0, count = 0;
    // Stops after maxDigits and leaves any further digits in place; callers check digitsAhead
    // first to turn away overlong fields.
    while (!atEnd() && std::isdigit(static_cast<unsigned char>(s_[i_])) && count < maxDigits) {
      value = value * 10 + (s_[i_] - '0');
      ++i_;
      ++count;
    }
    if (count == 0) return std::nullopt;
    return value;
  }
  std::size_t digitsAhead() const {
    std::size_t k = i_;
    while (k < s_.size() && std::isdigit(static_cast<unsigned char>(s_[k]))) ++k;
    return k - i_;
  }
  void skipDigits() {
    while (!atEnd() && std::isdigit(static_cast<unsigned char>(s_[i_]))) ++i_;
  }

 private:
  const std::string& s_;
  std::size_t i_ = 0;
};

// A zone suffix: "Z", or a sign with hours and optional minutes ("+00",
// "+0800", "+08:00").
bool TakeZone(Scanner& sc) {
  if (sc.take('Z')) return true;
  if (!sc.take('+') && !sc.take('-')) return false;
  // Four digits are read as hhmm; otherwise exactly two hour digits are needed, with minutes only
  // after a colon, so "+8" and "+080" fail.
  if (sc.digitsAhead() == 4) return sc.number(4).has_value();
  if (sc.digitsAhead() != 2) return false;
  sc.number(2);
  if (sc.take(':')) return sc.digitsAhead() == 2 && sc.number(2).has_value();
  return true;
}

}  // namespace

std::optional<DateTime> ParseDateText(const std::string& raw) {
  std::size_t b = 0, e = raw.size();
  while (b < e && std::isspace(static_cast<unsigned char>(raw[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(raw[e - 1]))) --e;
  std::string trimmed;
  if (b > 0 || e < raw.size()) trimmed = raw.substr(b, e - b);
  const std::string& text = b > 0 || e < raw.size() ? trimmed : raw;
  Scanner sc(text);
  DateTime dt;
  const std::size_t yearDigits = sc.digitsAhead();
  // A year takes one to four digits, so "12345-01-01" fails instead of splitting after four
  // digits.
  if (yearDigits < 1 || yearDigits > 4) return std::nullopt;
  dt.year = *sc.number(4);
  if (!sc.take('-')) return std::nullopt;
  if (sc.digitsAhead() > 2) return std::nullopt;
  auto month = sc.number(2);
  if (!month || !sc.take('-') || sc.digitsAhead() > 2) return std::nullopt;
  auto day = sc.number(2);
  if (!day) return std::nullopt;
  dt.month = *month;
  dt.day = *day;
  // Dates such as 2023-02-29 or 2024-04-31 are rejected before any time is read; a date alone is
  // complete.
  if (!IsValidDate(dt.year, dt.month, dt.day)) return std::nullopt;
  if (sc.atEnd()) return dt;

  if (!sc.take('T')) {
    if (!sc.take(' ')) return std::nullopt;
    while (sc.take(' ')) {
    }
  }
  auto field = [&sc]() -> std::optional<int> {
    if (sc.digitsAhead() > 2) return std::nullopt;
    return sc.number(2);
  };
  auto hour = field();
  if (!hour || !sc.take(':')) return std::nullopt;
  auto minute = field();
  if (!minute) return std::nullopt;
  // Seconds are optional and count as 0; a fraction after them is skipped without being stored.
  std::optional<int> second = 0;
  if (sc.take(':')) {
    second = field();
    if (!second) return std::nullopt;
    if (sc.take('.')) {
      if (sc.digitsAhead() == 0) return std::nullopt;
      sc.skipDigits();
    }
  }
  if (*hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
  dt.hour = *hour;
  dt.minute = *minute;
  dt.second = *second;
  if (!sc.atEnd()) {
    // One space may come before the zone; the zone is checked for form only and does not shift the
    // time.
    sc.take(' ');
    if (!TakeZone(sc) || !sc.atEnd()) return std::nullopt;
  }
  return dt;
}

std::string SqlDateConditionForKind(const std::string& kindText, const std::string& column,
                                    const DateTime& dt, int withTime, const std::string& op,
                                    int timeOnly) {
  // Kind 5 (Access, within 1e-07) quotes values with "#" and every other kind with "'"; e.g.
  // column "d", op ">=", date only gives d>=#2024-3-5#.
  const bool fileDatabase = std::fabs(TextToNumber(kindText) - 5.0) <= 1e-07;
  const std::string q = fileDatabase ? "#" : "'";
  std::string value;
  // timeOnly counts only when withTime is 1; otherwise the unpadded date alone is used.
  if (withTime == 1)
    value = timeOnly == 1 ? TimeText(dt) : DateTimeText(dt);
  else
    value = DateText(dt, 0);
  return column + op + q + value + q;
}

namespace {

LocalClock& InstalledClock() {
  static LocalClock clock;
  return clock;
}

}  // namespace

DateTime LocalDateTimeNow() {
  // An installed clock replaces the system time; SetLocalClock with an empty function restores it.
  if (const LocalClock& clock = InstalledClock()) return clock();
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

void SetLocalClock(LocalClock clock) { InstalledClock() = std::move(clock); }

DateTime DateTimeFromQt(const QDateTime& qt) {
  const QDate d = qt.date();
  const QTime t = qt.time();
  DateTime dt;
  dt.year = d.year();
  dt.month = d.month();
  dt.day = d.day();
  dt.hour = t.hour();
  dt.minute = t.minute();
  dt.second = t.second();
  return dt;
}

QDateTime DateTimeToQt(const DateTime& dt) {
  return QDateTime(QDate(dt.year, dt.month, dt.day), QTime(dt.hour, dt.minute, dt.second));
}

}  // namespace vx
