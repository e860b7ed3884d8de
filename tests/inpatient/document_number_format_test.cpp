// How a document number is put together from its rule, group and serial.
#include <gtest/gtest.h>

#include "inpatient/document_numbering.h"

namespace {

using vx::DateTime;
using vx::DocumentNumberRule;

struct Case {
  const char* what;
  // A group that is empty or a lone dot adds no prefix, as the cases show.
  const char* group;  // as stored in setup_biaodan_z_js
  DocumentNumberRule rule;
  // The serial argument is the one composed; the rule's own serial field is not used. In the group
  // cases, the rule holds "1" while "5" gives "05".
  const char* serial;
  DateTime today;
  const char* expected;
};

TEST(DocumentNumberFormat, ComposesGroupPrefixDatePartsAndPaddedSerial) {
  const DateTime march5{2024, 3, 5, 10, 0, 0};
  const DateTime dec31{2009, 12, 31, 23, 59, 59};
  // For "ZY2403050007", the prefix ZY is followed by year 24, month 03, day 05 and serial 7 padded
  // to width 4. Year texts keep their last two characters, so "2019" gives 19. A month text
  // shorter than two characters is zero-padded, so "月" gives "0月".
  const Case cases[] = {
      {"all date flags", "", {"ZY", "Y", "Y", "Y", 4, "7"}, "7", march5, "ZY2403050007"},
      {"no date parts", "", {"ZY", "", "", "", 4, "7"}, "7", march5, "ZY0007"},
      {"serial wider than its width stays whole", "", {"ZY", "", "", "", 2, "123"}, "123", march5,
       "ZY123"},
      {"two-digit month and day, year 2009", "", {"", "Y", "Y", "Y", 3, "1"}, "1", dec31,
       "091231001"},
      {"group gets its dot", "A", {"ZY", "Y", "", "", 2, "1"}, "5", march5, "A.ZY2405"},
      {"group already ending in a dot", "A.", {"ZY", "Y", "", "", 2, "1"}, "5", march5,
       "A.ZY2405"},
      {"a lone dot is no group", ".", {"ZY", "", "", "", 2, "1"}, "5", march5, "ZY05"},
      {"other texts stand for themselves", "", {"P", "2019", "7", "15", 1, "9"}, "9", march5,
       "P1907159"},
      {"a one-character year text stays one character", "", {"P", "8", "", "", 0, "9"}, "9",
       march5, "P89"},
      {"non-ASCII texts count characters", "", {"单", "二〇二四", "月", "", 2, "3"}, "3", march5,
       "单二四0月03"},
      {"empty serial becomes zeros", "", {"Q", "", "", "", 3, ""}, "", march5, "Q000"},
      {"no width, no padding", "", {"Q", "", "", "", 0, "4"}, "4", march5, "Q4"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vx::ComposeDocumentNumber(vx::NumberGroupPrefix(c.group), c.rule, c.serial, c.today),
              c.expected)
        << c.what;
  }
}

TEST(DocumentNumberFormat, LockIsHeldForFourSecondsOnTheServersClock) {
  const DateTime now{2024, 3, 1, 0, 0, 2};
  // The lease is four seconds. 23:59:59 to 00:00:02 is 3 s and still held, while 23:59:58 is 4 s
  // and has lapsed.
  EXPECT_TRUE(vx::IsNumberLockHeld("2024-03-01 00:00:02", now));    // just taken
  EXPECT_TRUE(vx::IsNumberLockHeld("2024-2-29 23:59:59", now));     // 3 s, across the day
  EXPECT_FALSE(vx::IsNumberLockHeld("2024-02-29 23:59:58", now));   // 4 s: lapsed
  EXPECT_FALSE(vx::IsNumberLockHeld("", now));                      // never taken
  EXPECT_FALSE(vx::IsNumberLockHeld("not a time", now));            // long past
  // A lock three seconds ahead of now still holds, but one an hour ahead is treated as lapsed, so
  // a clock set back cannot block claims for good.
  EXPECT_TRUE(vx::IsNumberLockHeld("2024-03-01 00:00:05", now));    // slightly ahead
  EXPECT_FALSE(vx::IsNumberLockHeld("2024-03-01 01:00:00", now));   // clock set back
}

TEST(DocumentNumberFormat, TheLeaseLastsFourSecondsToTheMillisecond) {
  const struct {
    const char* lock;
    const char* now;
    bool held;
  } cases[] = {
      {"2024-03-01 00:00:00.900", "2024-03-01 00:00:04.100", true},   // 3.2 s, not "4 s"
      {"2024-03-01 00:00:00.900", "2024-03-01 00:00:04.899", true},
      {"2024-03-01 00:00:00.900", "2024-03-01 00:00:04.900", false},  // exactly four seconds
      {"2024-03-01 00:00:00", "2024-03-01 00:00:03.999", true},        // written without fraction
      {"2024-02-29 23:59:59.500", "2024-03-01 00:00:03.4", true},      // across the day
      {"2024-03-01 00:00:00.123456", "2024-03-01 00:00:04.123", false},
      {"", "2024-03-01 00:00:04.100", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(vx::IsNumberLockHeld(c.lock, std::string(c.now)), c.held) << c.lock << " " << c.now;
}

TEST(DocumentNumberFormat, RandomNumbersRepeatForTheSameSeedAndStayInRange) {
  // Reseeding with the same value must repeat the same 50 draws, each within 1 to 200.
  vx::SeedNumberingRandom(42);
  std::vector<int> first;
  for (int i = 0; i < 50; ++i) first.push_back(vx::NumberingRandom(1, 200));
  vx::SeedNumberingRandom(42);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(vx::NumberingRandom(1, 200), first[i]);
  for (int v : first) {
    EXPECT_GE(v, 1);
    EXPECT_LE(v, 200);
  }
}

}  // namespace
