/*
 * Tests the text rules behind the paged list without a database. They cover when " order by [ID]"
 * is appended, how a trailing paging clause is split off, when an engine pages a statement by
 * appending its own clause, how the decimals setting is read, and how a cell is formatted by its
 * column title. Each test is a table of cases checked in a loop, with the input printed on
 * failure.
 */
#include <gtest/gtest.h>

#include "shared/list_loader.h"
#include "shared/list_rules.h"

namespace {

// The default order is appended only when no "order by", in either case, and no "limit" appears
// outside quotes. "order  by" with two spaces does not count. An empty statement still gets the
// clause, leading space included.
TEST(ListRules, DefaultOrderOnlyWhenNeitherOrderNorLimitIsGiven) {
  struct Case {
    const char* sql;
    const char* want;
  } cases[] = {
      {"select * from t where a='1'", "select * from t where a='1' order by [ID]"},
      {"select * from t order by [日期]", "select * from t order by [日期]"},
      {"select * from t ORDER BY x", "select * from t ORDER BY x"},
      {"select * from t limit 5", "select * from t limit 5"},
      {"select * from t LIMIT 5", "select * from t LIMIT 5"},  // upper case still counts here
      {"select * from t where n=' Order By '", "select * from t where n=' Order By '"},
      {"select * from t order  by x", "select * from t order  by x order by [ID]"},
      {"", " order by [ID]"},
  };
  for (const auto& c : cases) EXPECT_EQ(vx::WithDefaultOrder(c.sql), c.want) << c.sql;
}

// A clause is split off only when it is lower case and ends the text, with trailing spaces
// allowed, and its numbers are whole and non-negative. "limit a,b" gives offset a and row count b,
// so "limit 20,10" means 10 rows from offset 20. Anything else stays in the statement, with
// present false and both numbers 0.
TEST(ListRules, SplitsOnlyAWellFormedTrailingPagingClause) {
  struct Case {
    const char* sql;
    const char* statement;
    bool present;
    long long rows, offset;
  } cases[] = {
      {"select * from t", "select * from t", false, 0, 0},
      {"select * from t limit 10 offset 0", "select * from t", true, 10, 0},
      {"select * from t limit 20,10", "select * from t", true, 10, 20},
      {"select * from t limit 5", "select * from t", true, 5, 0},
      {"select * from t limit 10 offset 2", "select * from t", true, 10, 2},
      {"select * from t limit  20 , 10 ", "select * from t", true, 10, 20},
      {"select * from t limit 10  offset  2", "select * from t", true, 10, 2},
      {"select * from t limit 0 offset 3", "select * from t", true, 0, 3},
      // Only the last clause is split; the first stays in the text that runs.
      {"select * from (select * from t limit 50) x limit 10 offset 5",
       "select * from (select * from t limit 50) x", true, 10, 5},
      // Upper case is not split off and reaches the database as written.
      {"select * from t LIMIT 5", "select * from t LIMIT 5", false, 0, 0},
      {"select * from t limit 10 OFFSET 2", "select * from t limit 10 OFFSET 2", false, 0, 0},
      // Malformed clauses run unchanged.
      {"select * from t limit ", "select * from t limit ", false, 0, 0},
      {"select * from t limit 5;", "select * from t limit 5;", false, 0, 0},
      {"select * from t limit 5; delete from t", "select * from t limit 5; delete from t", false, 0, 0},
      {"select * from t limit -1", "select * from t limit -1", false, 0, 0},
      {"select * from t limit 1.5", "select * from t limit 1.5", false, 0, 0},
      {"select * from t limit 10 offset", "select * from t limit 10 offset", false, 0, 0},
      {"select * from t limit 10offset 2", "select * from t limit 10offset 2", false, 0, 0},
      {"select * from t limit 1,2,3", "select * from t limit 1,2,3", false, 0, 0},
      {"select * from t where n=' limit 5'", "select * from t where n=' limit 5'", false, 0, 0},
      {"select * from t limit x", "select * from t limit x", false, 0, 0},
      // Separators do not overlap: " limit limit 5" leaves "limit 5" as the clause.
      {"select x limit limit 5", "select x limit limit 5", false, 0, 0},
  };
  for (const auto& c : cases) {
    auto clause = vx::SplitPagingClause(c.sql);
    EXPECT_EQ(clause.statement, c.statement) << c.sql;
    EXPECT_EQ(clause.present, c.present) << c.sql;
    EXPECT_EQ(clause.rowCount, c.rows) << c.sql;
    EXPECT_EQ(clause.offset, c.offset) << c.sql;
  }
  // A row count too large for long long still counts as present. It comes back as a value over
  // 1000000000 rather than being rejected.
  auto huge = vx::SplitPagingClause("select 1 limit 99999999999999999999999");
  EXPECT_TRUE(huge.present);
  EXPECT_GT(huge.rowCount, 1000000000LL);
}

// " limit rows offset offset" is appended for SQLite, PostgreSQL and MariaDB when a row count is
// given, and a subquery's own limit inside parentheses does not stop it. nullopt leaves paging to
// the client, as it does for Unknown, a row count of 0, or a statement ending in limit, offset,
// for update, a comment, a second statement, an open quote or bracket, or one that is not a
// select.
TEST(ListRules, EnginePagesOnlyStatementsThatTakeATrailingClause) {
  using vx::Dbms;
  struct Case {
    const char* statement;
    Dbms dbms;
    long long rows, offset;
    std::optional<std::string> want;
  } cases[] = {
      {"select * from t order by [ID]", Dbms::SQLite, 10, 20, "select * from t order by [ID] limit 10 offset 20"},
      {"select * from t", Dbms::PostgreSQL, 5, 0, "select * from t limit 5 offset 0"},
      {"SELECT a FROM t UNION SELECT a FROM u", Dbms::MariaDB, 5, 1,
       "SELECT a FROM t UNION SELECT a FROM u limit 5 offset 1"},
      {"select * from (select * from t limit 30) x", Dbms::SQLite, 5, 2,
       "select * from (select * from t limit 30) x limit 5 offset 2"},
      {"select * from t where [n]='limit 1; --' and [m]='it''s'", Dbms::SQLite, 5, 2,
       "select * from t where [n]='limit 1; --' and [m]='it''s' limit 5 offset 2"},
      // Engines without the clause, and "no row count", page on the client.
      {"select * from t", Dbms::Unknown, 5, 0, std::nullopt},
      {"select * from t", Dbms::SQLite, 0, 3, std::nullopt},
      // Shapes a trailing clause would not page as a whole.
      {"select * from t limit 30", Dbms::SQLite, 5, 0, std::nullopt},
      {"select * from t LIMIT 30", Dbms::SQLite, 5, 0, std::nullopt},
      {"select * from t offset 3", Dbms::PostgreSQL, 5, 0, std::nullopt},
      {"select * from t for update", Dbms::PostgreSQL, 5, 0, std::nullopt},
      {"select * from t -- note", Dbms::SQLite, 5, 0, std::nullopt},
      {"select * from t /* note */", Dbms::SQLite, 5, 0, std::nullopt},
      {"select * from t # note", Dbms::MariaDB, 5, 0, std::nullopt},
      {"select * from t; delete from t", Dbms::SQLite, 5, 0, std::nullopt},
      {"select * from t where [n]='open", Dbms::SQLite, 5, 0, std::nullopt},
      {"select * from (t", Dbms::SQLite, 5, 0, std::nullopt},
      {"update t set a=1", Dbms::SQLite, 5, 0, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(vx::EnginePagedStatement(c.statement, c.dbms, c.rows, c.offset), c.want) << c.statement;
}

// The setting's number is truncated toward zero, so "2.9" gives 2 and "-0.5" gives 0. Missing,
// empty or non-numeric text gives 0, and a leading space is skipped. Results outside 0 to 5, such
// as 7 or -1, become 4.
TEST(ListRules, QuantityDecimals) {
  struct Case {
    std::optional<std::string> setting;
    int want;
  } cases[] = {
      {std::nullopt, 0}, {"", 0}, {"3", 3}, {"0", 0}, {"5", 5}, {"7", 4}, {"-1", 4},
      {"2.9", 2},        {"5.5", 5}, {"abc", 0}, {" 2", 2}, {"-0.5", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(vx::QuantityDecimals(c.setting), c.want) << c.setting.value_or("<none>");
}

// The title picks the format. "金额" and some price titles get two decimals, with halves rounding
// up: 1.505 gives 1.51 and 2.675 gives 2.68. Quantity titles use the decimals argument. Date
// titles drop leading zeros, cut off any time, and blank 1900-01-01, earlier dates and impossible
// dates. Other titles keep the text.
TEST(ListRules, FormatsCellsByColumnTitle) {
  struct Case {
    const char* title;
    const char* value;
    // Right alignment turns an empty value into zero: "数量" gives "0" there but stays empty when
    // left-aligned.
    bool right;
    // Only quantity titles read this value: "投料量" with 1.23456 gives 1.2346 at 4 and 1.235 at 3.
    int decimals;
    const char* want;
  } cases[] = {
      {"金额", "", true, 0, "0.00"},  // empty right-aligned, then two decimals
      {"金额", "", false, 0, "0.00"},
      {"金额", "12.345", false, 0, "12.35"},
      {"金额", "abc", true, 0, "0.00"},
      {"金额", "-0.001", true, 0, "0.00"},
      // Amounts the servers give ready-made stay; anything else is made so.
      {"金额", "49.90", true, 0, "49.90"},
      {"金额", "-12.30", true, 0, "-12.30"},
      {"金额", "0.05", true, 0, "0.05"},
      {"金额", "-0.00", true, 0, "0.00"},
      {"金额", "007.10", true, 0, "7.10"},
      {"金额", "+1.00", true, 0, "1.00"},
      {"金额", " 1.00", true, 0, "1.00"},
      {"金额", "1.00 ", true, 0, "1.00"},
      {"金额", "1.5", true, 0, "1.50"},
      {"金额", "100.0", true, 0, "100.00"},
      {"金额", "7", true, 0, "7.00"},
      {"金额", "-0", true, 0, "0.00"},
      {"金额", "-0.0", true, 0, "0.00"},
      {"金额", "0", true, 0, "0.00"},
      {"金额", "1.", true, 0, "1.00"},
      {"金额", ".5", true, 0, "0.50"},
      {"金额", "1.2.3", true, 0, "1.20"},
      {"金额", "1e3", true, 0, "1000.00"},
      {"金额", "1.505", true, 0, "1.51"},
      {"金额", "12345678901234.50", true, 0, "12345678901234.50"},
      {"成本单价", "3", false, 0, "3.00"},
      {"单价/kg", "2.675", false, 0, "2.68"},
      {"单价", "2.675", false, 0, "2.675"},
      {"报价", "7", false, 0, "7.00"},
      {"最低报价", "7.1", false, 0, "7.10"},
      {"报价单", "7", false, 0, "7"},
      {"报价单号", "A1", false, 0, "A1"},
      {"报价日期", "2024-03-05", false, 0, "2024-3-5"},  // a date column, not a price
      {"报价利润", "7", false, 0, "7"},
      {"报价规则", "7", false, 0, "7"},
      {"报价更新", "7", false, 0, "7"},
      {"数量", "", true, 0, "0"},
      {"数量", "", false, 0, ""},
      {"投料量", "1.23456", false, 4, "1.2346"},
      {"投料量", "1.23456", false, 3, "1.235"},
      {"配方量", "2", false, 0, "2"},
      {"配方量", "", true, 2, "0.00"},
      {"收费日", "2024-03-05", false, 0, "2024-3-5"},
      {"收费日", "2024-03-05 10:11:12", false, 0, "2024-3-5"},
      {"收费日", "1900-01-01", false, 0, ""},
      {"收费日", "1899-1-1", false, 0, ""},
      {"收费日", "1899-12-30", false, 0, "1899-12-30"},
      {"收费日", "2024-02-30", false, 0, ""},  // no date
      {"收费日", "12345", false, 0, ""},
      {"收费日", " 2024-03-05", false, 0, " 2024-03-05"},
      {"收费日", "今天", false, 0, "今天"},
      {"收费日", "", true, 0, "0"},
      {"收费日期", "2024-03-05", false, 0, "2024-3-5"},
      // Dates already written without leading zeros stay; any other is read.
      {"收费日期", "2024-3-5", false, 0, "2024-3-5"},
      {"收费日期", "2024-12-31", false, 0, "2024-12-31"},
      {"收费日期", "2024-2-30", false, 0, ""},
      {"收费日期", "2024-2-29", false, 0, "2024-2-29"},
      {"收费日期", "2023-2-29", false, 0, ""},
      {"收费日期", "1900-1-1", false, 0, ""},
      {"收费日期", "1899-1-1", false, 0, ""},
      {"收费日期", "2024-3-5 ", false, 0, "2024-3-5"},
      {"收费日期", "2024-3-5x", false, 0, ""},
      {"收费日期", "20245-3-5", false, 0, ""},
      {"收费日期", "1-1-1", false, 0, "1-1-1"},
      {"收费日期", "1900-01-01", false, 0, ""},
      {"收费日期", "2024-12-12 13:39:30.397894+00", false, 0, "2024-12-12"},
      {"日期", "2024-03-05", false, 0, "2024-3-5"},
      {"收费时间", "2024-03-05", false, 0, "2024-03-05"},
      {"日期备注", "2024-03-05", false, 0, "2024-03-05"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(vx::FormatListCell(c.title, c.value, c.right, c.decimals), c.want)
        << c.title << " / " << c.value;
}

}  // namespace
