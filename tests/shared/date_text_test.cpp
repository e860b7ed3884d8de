/*
 * Checks the date helpers: moving by calendar days on a proleptic Gregorian calendar, padded and
 * unpadded text forms, and parsing of the date texts the program and database servers produce. SQL
 * date conditions take their delimiter from the kind text. The local clock can be replaced, and
 * dates convert to and from QDateTime. Dates are plain year, month, day, hour, minute and second
 * values, and years down to 99 are exercised.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <cstdlib>

#include "shared/date_text.h"

namespace {

using vx::DateTime;

// Time fields default to zero, so a bare date means midnight.
DateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return DateTime{y, mo, d, h, mi, s};
}

TEST(DateText, MovesByCalendarDays) {
  struct Case {
    DateTime from;
    long long days;
    const char* text;
  } cases[] = {
      {At(2024, 1, 31), 1, "2024-2-1"},
      {At(2024, 1, 31), -31, "2023-12-31"},
      {At(2024, 3, 5, 23, 59, 59), 0, "2024-3-5"},
      {At(2024, 2, 28), 1, "2024-2-29"},  // leap year
      {At(2023, 2, 28), 1, "2023-3-1"},
      {At(1900, 2, 28), 1, "1900-3-1"},  // 1900 is no leap year
      {At(2000, 2, 28), 1, "2000-2-29"},
      {At(2024, 12, 31), 365, "2025-12-31"},
      {At(100, 1, 1), 0, "100-1-1"},
      {At(100, 1, 1), -1, "99-12-31"},
      {At(1000, 3, 1), -1, "1000-2-28"},
      {At(1899, 12, 31), 1, "1900-1-1"},
      {At(2024, 3, 10), -10000, "1996-10-23"},
  };
  // DateText prints the moved date without leading zeros and ignores the time of day; 100-1-1
  // minus one day gives 99-12-31, and 1000 and 1900 are treated as common years.
  for (const auto& c : cases) EXPECT_EQ(vx::DateText(c.from, c.days), c.text) << c.text;
  // A move keeps the time of day: no 86400-second steps across a clock change.
  EXPECT_EQ(vx::AddDays(At(2024, 3, 30, 2, 30, 0), 1), At(2024, 3, 31, 2, 30, 0));
  // Each day number, negative and zero included, must survive a round trip through CivilFromDays
  // and DaysFromCivil.
  for (long long d : {-719468LL, -1LL, 0LL, 19788LL, 2932896LL})
    EXPECT_EQ(vx::DaysFromCivil(vx::CivilFromDays(d).year, vx::CivilFromDays(d).month,
                                vx::CivilFromDays(d).day),
              d);
}

TEST(DateText, DateTimeAndTimeTextsPadToTwoDigits) {
  EXPECT_EQ(vx::DateTimeText(At(2024, 3, 5, 0, 5, 0)), "2024-03-05 00:05:00");
  EXPECT_EQ(vx::DateTimeText(At(2024, 11, 25, 23, 59, 9)), "2024-11-25 23:59:09");
  // Month, day and time fields are padded to two digits but the year is not, so year 100 prints as
  // 100.
  EXPECT_EQ(vx::DateTimeText(At(100, 1, 2, 3, 4, 5)), "100-01-02 03:04:05");
  EXPECT_EQ(vx::TimeText(At(2024, 1, 1, 14, 3, 7)), "14:03:07");
  EXPECT_EQ(vx::TimeText(At(2024, 1, 1, 14, 3, 7), 1), "14:03");
  EXPECT_EQ(vx::TimeText(At(2024, 1, 1, 14, 3, 7), -2), "14:03");  // any non-zero flag
  EXPECT_EQ(vx::TimeText(At(2024, 1, 1, 0, 0, 0)), "00:00:00");
}

TEST(DateText, ParsesTheSystemsAndTheServersForms) {
  struct Case {
    const char* text;
    std::optional<DateTime> want;
  } cases[] = {
      {"2024-3-5", At(2024, 3, 5)},
      {"2024-03-05", At(2024, 3, 5)},
      {"  2024-03-05  ", At(2024, 3, 5)},
      {"2024-03-05 08:07:09", At(2024, 3, 5, 8, 7, 9)},
      {"2024-3-5 8:7:9", At(2024, 3, 5, 8, 7, 9)},
      {"2024-3-5 08:07", At(2024, 3, 5, 8, 7, 0)},
      {"2024-03-05T08:07:09", At(2024, 3, 5, 8, 7, 9)},
      {"2026-12-12 13:39:30.397894+00", At(2026, 12, 12, 13, 39, 30)},
      {"2026-12-12 13:39:30.5", At(2026, 12, 12, 13, 39, 30)},
      {"2026-12-12 13:39:30+08:00", At(2026, 12, 12, 13, 39, 30)},
      {"2026-12-12T13:39:30Z", At(2026, 12, 12, 13, 39, 30)},
      {"2026-12-12 13:39:30 -0530", At(2026, 12, 12, 13, 39, 30)},
      {"100-1-1", At(100, 1, 1)},
      {"1899-12-30 00:00:00", At(1899, 12, 30)},
      {"2024-2-29", At(2024, 2, 29)},
      // Not dates.
      {"", std::nullopt},
      {"abc", std::nullopt},
      {"2023-2-29", std::nullopt},
      {"2024-13-1", std::nullopt},
      {"2024-0-10", std::nullopt},
      {"2024-1-32", std::nullopt},
      {"2024/3/5", std::nullopt},
      {"20240305", std::nullopt},
      {"2024-03-05 24:00:00", std::nullopt},
      {"2024-03-05 12:60", std::nullopt},
      {"2024-03-05 12", std::nullopt},
      {"2024-03-05x", std::nullopt},
      {"2024-03-05 08:07:09.", std::nullopt},
      {"2024-03-05 08:07:09+8", std::nullopt},
      {"12024-03-05", std::nullopt},
      {"2024-003-05", std::nullopt},
  };
  // Accepted: one- or two-digit month and day, surrounding spaces, and an optional time after a
  // space or T with optional seconds; a fraction or zone suffix is read but not applied, so +08:00
  // leaves 13:39:30. Impossible dates or times, other separators, a lone hour, a trailing dot, a
  // one-digit offset and over-long fields all give nullopt.
  for (const auto& c : cases) EXPECT_EQ(vx::ParseDateText(c.text), c.want) << '"' << c.text << '"';
  // Dates without leading zeros order as dates, not as texts.
  EXPECT_LT(*vx::ParseDateText("2024-9-30"), *vx::ParseDateText("2024-10-1"));
  // A date without time parses as midnight, so one second later compares greater.
  EXPECT_GT(*vx::ParseDateText("2024-10-01 00:00:01"), *vx::ParseDateText("2024-10-1"));
}

TEST(DateText, ConditionUsesTheDelimiterOfTheDatabaseKind) {
  const DateTime dt = At(2024, 3, 5, 10, 0, 0);
  EXPECT_EQ(vx::SqlDateConditionForKind("4", "提醒日期", dt, 0, "<="), "提醒日期<='2024-3-5'");
  EXPECT_EQ(vx::SqlDateConditionForKind("5", "提醒日期", dt, 0, "<="), "提醒日期<=#2024-3-5#");
  // Kind texts are compared within a tolerance: 5.00000001 still gives #, while 5.001 and empty
  // fall back to quotes.
  EXPECT_EQ(vx::SqlDateConditionForKind("5.00000001", "d", dt), "d=#2024-3-5#");
  EXPECT_EQ(vx::SqlDateConditionForKind("5.001", "d", dt), "d='2024-3-5'");
  EXPECT_EQ(vx::SqlDateConditionForKind("", "d", dt), "d='2024-3-5'");
  EXPECT_EQ(vx::SqlDateConditionForKind("7", "d", dt, 1), "d='2024-03-05 10:00:00'");
  // The fifth argument 1 picks the date-and-time text; the sixth, also 1, narrows it to the time
  // alone.
  EXPECT_EQ(vx::SqlDateConditionForKind("7", "d", dt, 1, ">", 1), "d>'10:00:00'");
  EXPECT_EQ(vx::SqlDateConditionForKind("5", "d", dt, 1, ">=", 1), "d>=#10:00:00#");
  // Only the flag value 1 counts as set.
  EXPECT_EQ(vx::SqlDateConditionForKind("7", "d", dt, 2, "=", 1), "d='2024-3-5'");
  EXPECT_EQ(vx::SqlDateConditionForKind("7", "d", dt, 1, "<", 2), "d<'2024-03-05 10:00:00'");
}

TEST(DateText, LocalClockCanBeSetAndRestored) {
  vx::SetLocalClock([] { return At(2024, 3, 5, 8, 7, 9); });
  EXPECT_EQ(vx::LocalDateTimeNow(), At(2024, 3, 5, 8, 7, 9));
  vx::SetLocalClock(nullptr);
  const DateTime now = vx::LocalDateTimeNow();
  const QDateTime qt = QDateTime::currentDateTime();
  // The system clock is compared by day number within one day, so a run that crosses midnight
  // between the two reads still passes.
  EXPECT_LE(std::llabs(vx::DaysFromCivil(now.year, now.month, now.day) -
                       vx::DaysFromCivil(qt.date().year(), qt.date().month(), qt.date().day())),
            1);
}

TEST(DateText, QtBridgeKeepsEarlyYears) {
  // Years 100 and 1000 must come back unchanged after conversion to QDateTime and back.
  for (const DateTime& dt : {At(100, 1, 1, 1, 2, 3), At(1000, 2, 28), At(2024, 3, 5, 23, 59, 59)})
    EXPECT_EQ(vx::DateTimeFromQt(vx::DateTimeToQt(dt)), dt);
}

}  // namespace
