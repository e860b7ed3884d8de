/*
 * Pins the SQL text helpers by example: quoting that doubles only single quotes, an identifier
 * check that admits only letters, digits, underscore and ideographs, LIKE escaping with '!' as its
 * escape character, and count parsing that turns any text other than a whole non-negative number
 * in range into -1.
 */
#include <gtest/gtest.h>

#include "shared/sql_text.h"

namespace {

TEST(SqlText, QuoteDoublesSingleQuotesOnly) {
  EXPECT_EQ(vx::Quote(""), "''");
  EXPECT_EQ(vx::Quote("it's"), "'it''s'");
  EXPECT_EQ(vx::Quote("''"), "''''''");
  EXPECT_EQ(vx::Quote("a\\b;--\"住院\""), "'a\\b;--\"住院\"'");
}

TEST(SqlText, IdentifiersAreLettersDigitsUnderscoreAndIdeographs) {
  for (const char* ok : {"list_zydj", "dx_bc_grd", "T1", "住院号", "收费项目名称", "a_住院_1", "𠀀"})
    EXPECT_TRUE(vx::IsSafeIdentifier(ok)) << ok;
  // Full-width letters, accented letters and a cut multi-byte sequence are refused, though the
  // ideographs in the list above pass.
  for (const char* bad : {"", "a b", "a;b", "a'b", "a]b", "a.b", "a-b", "表（一）", "a\"", "a\xe4\xbd",
                          "ｓ", "é", "a,b", "a\n"})
    EXPECT_FALSE(vx::IsSafeIdentifier(bad)) << bad;
}

TEST(SqlText, LikePatternsEscapeTheirSpecialCharacters) {
  EXPECT_EQ(vx::EscapeLike("50%_off!"), "50!%!_off!!");
  EXPECT_EQ(vx::EscapeLike("住院"), "住院");
}

TEST(SqlText, CountsMustBeWholeNonNegativeNumbers) {
  EXPECT_EQ(vx::ParseCount("20"), 20);
  EXPECT_EQ(vx::ParseCount(" 0 "), 0);
  for (const char* bad : {"", "-1", "1.5", "1e3", "20;drop", "abc", "9999999999999999999"})
    EXPECT_EQ(vx::ParseCount(bad), -1) << bad;
}

}  // namespace
