// The paged list loader on the engine chosen by VX_TEST_ENGINE (the same cases
// on SQLite, PostgreSQL and MariaDB).
#include <gtest/gtest.h>

#include <QWidget>
#include <optional>
#include <string>

#include "platform/odbc/odbc_connection.h"
#include "platform/odbc/odbc_result.h"
#include "platform/ui/list_view.h"
#include "shared/database_connection.h"
#include "shared/list_loader.h"
#include "shared/sql_text.h"
#include "tests/support/answer_matchers.h"
#include "tests/support/gui_test_app.h"
#include "tests/support/test_engine.h"

namespace {

using vx::ColumnAlignment;

// Each test gets a fresh engine folder, a connected database holding an empty list_rows table, and
// a five-column list view inside window_. Four of the column titles match fields of list_rows and
// the fifth matches none.
class ListLoader : public ::testing::Test {
 protected:
  void SetUp() override {
    VX_REQUIRE_ENGINE(folder_);
    // ConnectDatabase reports success as 1. Any other value stops the test and prints the engine's
    // last message.
    ASSERT_EQ(vx::ConnectDatabase(db_), 1) << vx::LastDatabaseMessage(db_);
    // Amounts, dates and quantities are stored as text. The tests therefore decide exactly which
    // string reaches each cell's formatting.
    ASSERT_TRUE(vx::RunStatement(db_, "create table list_rows ([ID] integer primary key, "
                                      "[收费项目] varchar(40), [金额] varchar(20), "
                                      "[收费日期] varchar(30), [投料量] varchar(20))")
                    .ok)
        << vx::LastDatabaseMessage(db_);
    // window_ is the parent of the view, so Qt deletes the view with the fixture. The visibility
    // checks are made against window_.
    list_ = new vx::ListView(&window_);
    list_->appendColumn("收费项目", 90);
    // This is the right-aligned amount column. In the formatting test an empty value here is
    // expected to show as "0.00".
    list_->appendColumn("金额", 100, ColumnAlignment::Right);
    list_->appendColumn("收费日期", 100);
    list_->appendColumn("投料量", 80);
    // After a fill the loader's "*" column sits in front, so this column's always-empty cells are
    // read at index 5.
    list_->appendColumn("备注", 80);  // no field of that name
  }

  // The defaults give each row an amount of 1, a real date and a quantity of 1. Callers pass only
  // the fields they check. Every text goes through vx::Quote.
  void Insert(int id, const std::string& item, const std::string& amount = "1",
              const std::string& date = "2024-03-05", const std::string& quantity = "1") {
    ASSERT_TRUE(vx::RunStatement(db_, "insert into list_rows ([ID],[收费项目],[金额],[收费日期],[投料量]) values (" +
                                          std::to_string(id) + "," + vx::Quote(item) + "," +
                                          vx::Quote(amount) + "," + vx::Quote(date) + "," +
                                          vx::Quote(quantity) + ")")
                    .ok)
        << vx::LastDatabaseMessage(db_);
  }
  // Rows get IDs 1 to count with items "项目1", "项目2" and so on, so a page's position can be read
  // off its IDs.
  void InsertNumbered(int count) {
    for (int id = 1; id <= count; ++id) Insert(id, "项目" + std::to_string(id));
  }
  // Any earlier row for this key is deleted first, so only the new value remains. The delete's
  // result is not checked because there may be no row to remove.
  void SetDecimals(const std::string& value) {
    vx::RunStatement(db_, "delete from system_setup where [项目]='重量小数位'");
    ASSERT_TRUE(vx::RunStatement(db_, "insert into system_setup ([项目],[设置]) values ('重量小数位'," +
                                          vx::Quote(value) + ")")
                    .ok);
  }
  // Collects the per-row data the loader stored. The tests compare it with the ID values of
  // list_rows.
  std::vector<long long> Ids() const {
    std::vector<long long> ids;
    for (int r = 0; r < list_->rowCount(); ++r) ids.push_back(list_->rowData(r));
    return ids;
  }
  // sql is passed by reference because FillListFromQuery writes back the statement that ran. That
  // may be with " order by [ID]" added or a paging clause removed, and the tests check it
  // afterwards.
  int Fill(std::string& sql, int icon = 0) {
    return vx::test::Reached(vx::FillListFromQuery(db_, *list_, sql, icon));
  }

  vx::test::EngineFolder folder_;
  vx::DatabaseRef db_;
  QWidget window_;
  vx::ListView* list_ = nullptr;
};

// Both ends are inclusive: Range(21, 30) gives ten IDs. When from is greater than to the result is
// empty.
std::vector<long long> Range(long long from, long long to) {
  std::vector<long long> ids;
  for (long long i = from; i <= to; ++i) ids.push_back(i);
  return ids;
}

// The rows go in as 3, 1, 2 and come back as 1, 2, 3. The statement had neither order by nor
// limit, so " order by [ID]" was appended, and that is what sql holds afterwards.
TEST_F(ListLoader, FillsRowsInTheDefaultOrderWithNumbersIconsAndIds) {
  Insert(3, "床位费");
  Insert(1, "诊查费");
  Insert(2, "西药费");
  std::string sql = "select * from list_rows where [金额]<>'x'";
  EXPECT_EQ(Fill(sql, 24), 3);
  EXPECT_EQ(sql, "select * from list_rows where [金额]<>'x' order by [ID]");
  EXPECT_EQ(Ids(), (std::vector<long long>{1, 2, 3}));
  // The loader puts a "*" column of width 20 at index 0. The five designed columns move to indexes
  // 1 to 5, giving six in all.
  EXPECT_EQ(list_->columnTitle(0), "*");
  EXPECT_EQ(list_->columnWidth(0), 20);
  EXPECT_EQ(list_->columnCount(), 6);
  // Column 0 holds the 1-based row number, so row index 2 shows "3".
  EXPECT_EQ(list_->cellText(2, 0), "3");
  EXPECT_EQ(list_->cellText(0, 1), "诊查费");
  EXPECT_EQ(list_->cellText(0, 5), "");  // a title that is no field
  // The icon argument 24 passed to Fill is kept as each row's icon index, and a real icon is set.
  EXPECT_EQ(list_->rowIconIndex(0), 24);
  EXPECT_FALSE(list_->rowIcon(0).isNull());
  EXPECT_TRUE(list_->isVisibleTo(&window_));

  // The next fill replaces the rows and keeps the one "*" column.
  sql = "select * from list_rows where [ID]=2";
  // The second fill replaces the rows and restarts numbering at 1. The "*" column is not added
  // again, so six columns remain. Row data is still the ID, here 2.
  EXPECT_EQ(Fill(sql), 1);
  EXPECT_EQ(list_->columnCount(), 6);
  EXPECT_EQ(list_->cellText(0, 0), "1");
  EXPECT_EQ(list_->rowData(0), 2);

  // A field shown by two columns, and the ID shown as a column, fill every cell.
  list_->appendColumn("收费项目", 90);
  // Column 6 repeats 收费项目 and column 7 shows ID. One field feeds two cells, and the ID appears
  // both as row data and as text.
  list_->appendColumn("ID", 40);
  // This statement already has order by, so nothing is appended. The condition ID>1 leaves IDs 2
  // and 3, which are fewer than the limit of 5.
  sql = "select * from list_rows where [ID]>1 order by [ID] limit 5";
  ASSERT_EQ(Fill(sql), 2);
  EXPECT_EQ(Ids(), (std::vector<long long>{2, 3}));
  EXPECT_EQ(list_->cellText(1, 1), "床位费");
  EXPECT_EQ(list_->cellText(1, 6), "床位费");
  EXPECT_EQ(list_->cellText(1, 7), "3");
}

// Each case gives the statement as entered, the IDs that must appear, and the text left in sql
// afterwards. A lower-case trailing clause is removed from sql whichever way the page is then
// fetched.
TEST_F(ListLoader, PagesByTheTrailingClause) {
  InsertNumbered(40);
  struct Case {
    std::string sql;
    std::vector<long long> ids;
    std::string ran;
  } cases[] = {
      {"select * from list_rows order by [ID] limit 10 offset 0", Range(1, 10),
       "select * from list_rows order by [ID]"},
      {"select * from list_rows order by [ID] limit 20,10", Range(21, 30),
       "select * from list_rows order by [ID]"},
      {"select * from list_rows order by [ID] limit 5", Range(1, 5), "select * from list_rows order by [ID]"},
      {"select * from list_rows order by [ID] limit 10 offset 2", Range(3, 12),
       "select * from list_rows order by [ID]"},
      {"select * from list_rows order by [ID] limit 10 offset 35", Range(36, 40),
       "select * from list_rows order by [ID]"},
      {"select * from list_rows order by [ID] limit 10 offset 50", {}, "select * from list_rows order by [ID]"},
      // No row count: the client skips, then shows every row left.
      {"select * from list_rows order by [ID] limit 0 offset 37", Range(38, 40),
       "select * from list_rows order by [ID]"},
      // The first of two clauses stays in the statement that runs.
      {"select * from (select * from list_rows order by [ID] limit 30) x order by [ID] limit 5 offset 27",
       Range(28, 30), "select * from (select * from list_rows order by [ID] limit 30) x order by [ID]"},
      // A clause the client does not split runs on the database as written,
      // and still keeps the default order away.
      {"select * from list_rows order by [ID] LIMIT 3", Range(1, 3), "select * from list_rows order by [ID] LIMIT 3"},
      {"select * from list_rows where [ID]>30 LIMIT 40", Range(31, 40), "select * from list_rows where [ID]>30 LIMIT 40"},
  };
  for (auto& c : cases) {
    // The copy is needed because Fill rewrites its argument.
    std::string sql = c.sql;
    // The count matches the rows shown, including 0 when the offset is past the end: offset 50 of
    // 40 rows.
    EXPECT_EQ(Fill(sql), static_cast<int>(c.ids.size())) << c.sql;
    EXPECT_EQ(Ids(), c.ids) << c.sql;
    EXPECT_EQ(sql, c.ran);
    if (!c.ids.empty()) {
      // Numbering restarts on every page. The page that begins at ID 21 shows "1" in column 0, not
      // 21.
      EXPECT_EQ(list_->cellText(0, 0), "1") << "rows are numbered on the page";
    }
  }
}

// Each round sets the item of rows 1 and 2, with nullopt written as SQL null. It then refills the
// same two-row page and expects column 1 and its duplicate, column 6, to match.
TEST_F(ListLoader, PagesFilledAgainOverTheSameRowsShowTextsOfEveryLength) {
  // The refilled rows' texts hand their memory on: long texts (kept apart
  // from the string) and short ones (kept inside it) take turns in the same
  // cells, and a field shown by two columns reaches both.
  Insert(1, "");
  Insert(2, "");
  list_->appendColumn("收费项目", 90);
  const std::string longText = "住院病人长期医嘱执行单收费项目";  // far over 15 bytes
  const struct {
    std::optional<std::string> first, second;
  } rounds[] = {
      {"短", longText},       {longText, "短"}, {std::nullopt, longText + "二"}, {"ab", std::nullopt},
      {longText, longText},   {"", "x"},
  };
  for (const auto& round : rounds) {
    // Failures are labelled with the round's pair, and null is printed as NULL.
    SCOPED_TRACE(round.first.value_or("NULL") + " / " + round.second.value_or("NULL"));
    for (int id : {1, 2}) {
      const std::optional<std::string>& text = id == 1 ? round.first : round.second;
      ASSERT_TRUE(vx::RunStatement(db_, "update list_rows set [收费项目]=" +
                                            (text ? vx::Quote(*text) : std::string("null")) +
                                            " where [ID]=" + std::to_string(id))
                      .ok);
    }
    std::string sql = "select * from list_rows order by [ID] limit 2";
    ASSERT_EQ(Fill(sql), 2);
    for (int r = 0; r < 2; ++r) {
      // A null field is expected to show as an empty cell.
      const std::string expected = (r == 0 ? round.first : round.second).value_or("");
      EXPECT_EQ(list_->cellText(r, 1), expected);
      EXPECT_EQ(list_->cellText(r, 6), expected);
    }
  }
}

TEST_F(ListLoader, FormatsCellsByTitleAndDecimals) {
  Insert(1, "a", "", "2024-03-05", "1.23456");
  Insert(2, "b", "12.345", "1900-01-01", "2");
  Insert(3, "c", "abc", " 2024-03-05", "");
  // The decimals setting is read from system_setup when the list fills. QuantityDecimals maps the
  // out-of-range 7 to 4, so 1.23456 shows as 1.2346.
  SetDecimals("7");
  std::string sql = "select * from list_rows";
  ASSERT_EQ(Fill(sql), 3);
  EXPECT_EQ(list_->cellText(0, 2), "0.00");   // empty in a right-aligned amount column
  // 12.345 rounds to 12.35 under two decimals.
  EXPECT_EQ(list_->cellText(1, 2), "12.35");
  EXPECT_EQ(list_->cellText(2, 2), "0.00");   // not a number
  // Leading zeros are dropped, so 2024-03-05 shows as 2024-3-5.
  EXPECT_EQ(list_->cellText(0, 3), "2024-3-5");
  EXPECT_EQ(list_->cellText(1, 3), "");       // the placeholder date
  // With a leading space the text is not taken as a date and is shown as written.
  EXPECT_EQ(list_->cellText(2, 3), " 2024-03-05");
  EXPECT_EQ(list_->cellText(0, 4), "1.2346");  // 7 decimals are out of range: 4
  // An empty quantity shows as zero with the four decimals in force.
  EXPECT_EQ(list_->cellText(2, 4), "0.0000");
  // After the setting changes to 3, a new fill shows 1.23456 as 1.235 and 2 as 2.000.
  SetDecimals("3");
  sql = "select * from list_rows";
  ASSERT_EQ(Fill(sql), 3);
  EXPECT_EQ(list_->cellText(0, 4), "1.235");
  EXPECT_EQ(list_->cellText(1, 4), "2.000");
}

TEST_F(ListLoader, BlanksHiddenColumnsOnScreenOnly) {
  Insert(1, "床位费", "30");
  Insert(2, "诊查费", "12.5");
  // Only the row for 'tester' takes effect in these fills. The other user's row, which names 收费项目,
  // hides nothing.
  ASSERT_TRUE(vx::RunStatement(db_, "insert into system_col_limit ([用户名],[屏蔽字段名称]) values "
                                    "('tester','金额'),('someone else','收费项目')")
                  .ok);
  std::string sql = "select * from list_rows";
  ASSERT_EQ(Fill(sql), 2);
  // The hidden cell is blank on screen. trueValue still keeps the formatted 12.50, and the column
  // keeps its width of 100.
  EXPECT_EQ(list_->cellText(1, 2), "");
  EXPECT_EQ(list_->trueValue(1, 2), "12.50");
  EXPECT_EQ(list_->trueValue(0, 2), "30.00");
  EXPECT_EQ(list_->columnWidth(2), 100);
  EXPECT_EQ(list_->cellText(1, 0), "2");
  EXPECT_EQ(list_->cellText(1, 1), "诊查费");  // another user's row hides nothing here
  // The answer is 1 for hidden and 0 for shown.
  EXPECT_EQ(vx::IsColumnHidden(db_, "金额"), 1);
  EXPECT_EQ(vx::IsColumnHidden(db_, "收费项目"), 0);
  // The answer comes per title, in order, duplicates included, so both "金额" entries are true.
  EXPECT_EQ(vx::HiddenColumns(db_, "tester", {"收费项目", "金额", "投料量", "金额"}),
            (std::vector<bool>{false, true, false, true}));
}

TEST_F(ListLoader, FailuresGiveAnEmptyVisibleListAndHideColumns) {
  Insert(1, "a");
  std::string sql = "select * from no_such_table";
  // A failing statement shows no rows and returns 0, yet the list is still made visible.
  EXPECT_EQ(Fill(sql), 0);
  EXPECT_EQ(list_->rowCount(), 0);
  EXPECT_TRUE(list_->isVisibleTo(&window_));

  // A count that cannot be read hides the column.
  vx::DatabaseRef closed;
  // A DatabaseRef that never connected cannot run the count, so each title asked about counts as
  // hidden.
  EXPECT_EQ(vx::IsColumnHidden(closed, "金额"), 1);
  EXPECT_EQ(vx::HiddenColumns(closed, "tester", {"金额", "收费项目"}), (std::vector<bool>{true, true}));
  // Once the limit table is gone the lookup fails. Column 1 is then blank on screen for both the
  // plain and the split-paging statement, while trueValue keeps "a".
  ASSERT_TRUE(vx::RunStatement(db_, "drop table system_col_limit").ok);
  for (std::string statement : {"select * from list_rows", "select * from list_rows limit 5 offset 0"}) {
    SCOPED_TRACE(statement);
    ASSERT_EQ(Fill(statement), 1);
    EXPECT_EQ(list_->cellText(0, 1), "");
    EXPECT_EQ(list_->trueValue(0, 1), "a");
  }
}

// The decimals setting and the hidden-column table are read on every fill, so a change made
// between fills shows in the next one.
TEST_F(ListLoader, ReadsTheSettingsAnewOnEveryFill) {
  InsertNumbered(3);
  SetDecimals("1");
  // Offset 1 of three rows gives IDs 2 and 3. Row 0 shows 项目2, and a quantity of 1 with one
  // decimal shows as 1.0.
  std::string sql = "select * from list_rows limit 2 offset 1";
  ASSERT_EQ(Fill(sql), 2);
  EXPECT_EQ(list_->cellText(0, 1), "项目2");
  EXPECT_EQ(list_->cellText(0, 4), "1.0");
  ASSERT_TRUE(vx::RunStatement(db_, "insert into system_col_limit ([用户名],[屏蔽字段名称]) values ('tester','收费项目')").ok);
  SetDecimals("3");
  sql = "select * from list_rows limit 2 offset 1";
  ASSERT_EQ(Fill(sql), 2);
  EXPECT_EQ(list_->cellText(0, 1), "");
  EXPECT_EQ(list_->trueValue(0, 1), "项目2");
  EXPECT_EQ(list_->cellText(0, 4), "1.000");
  // Filled again and again with the same statement (its statements kept
  // prepared on the connection by now): every change is still seen.
  struct Change {
    const char* what;
    std::string statement;
    const char* item;      // shown in column 1 of row 0
    const char* quantity;  // shown in column 4 of row 0
  } changes[] = {
      {"nothing", "select 1", "", "1.000"},
      {"the hidden column shown", "delete from system_col_limit", "项目2", "1.000"},
      {"the decimals", "update system_setup set [设置]='2' where [项目]='重量小数位'", "项目2", "1.00"},
      {"the row", "update list_rows set [收费项目]='换了',[投料量]='2.5' where [ID]=2", "换了", "2.50"},
      {"the decimals row removed", "delete from system_setup", "换了", "3"},
  };
  // The last change removes the decimals row, so decimals fall to 0 and the quantity 2.5 shows as
  // "3".
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(vx::RunStatement(db_, c.statement).ok) << vx::LastDatabaseMessage(db_);
    // sql is reset each time because Fill rewrote it to the text that ran.
    sql = "select * from list_rows order by [ID] limit 2 offset 1";
    ASSERT_EQ(Fill(sql), 2);
    EXPECT_EQ(list_->cellText(0, 1), c.item);
    EXPECT_EQ(list_->cellText(0, 4), c.quantity);
  }
}

TEST_F(ListLoader, ATableChangedUnderAKeptStatementIsReadAsItIsNow) {
  InsertNumbered(2);
  // Column 6 matches no field until the table gains 备注2, so its cells start out empty.
  list_->appendColumn("备注2", 80);
  std::string sql = "select * from list_rows";
  // Three identical fills come first. The assignment inside the call restores the text each time.
  for (int fill = 0; fill < 3; ++fill) ASSERT_EQ(Fill(sql = "select * from list_rows"), 2);
  EXPECT_EQ(list_->cellText(0, 6), "");
  // A column more: the statement kept from before reads "*" anew.
  ASSERT_TRUE(vx::RunStatement(db_, "alter table list_rows add [备注2] varchar(20)").ok) << vx::LastDatabaseMessage(db_);
  ASSERT_TRUE(vx::RunStatement(db_, "update list_rows set [备注2]='新列'").ok);
  ASSERT_EQ(Fill(sql = "select * from list_rows"), 2);
  // The new field must reach column 6 after the alter table.
  EXPECT_EQ(list_->cellText(0, 6), "新列");
  // Statements kept on the server under their names, all dropped behind the
  // loader's back: made again.
  if (vx::DatabaseDbms(db_) == vx::Dbms::PostgreSQL) {
    ASSERT_TRUE(vx::RunNativeStatement(db_, "DEALLOCATE ALL").ok);
    ASSERT_TRUE(vx::RunStatement(db_, "update list_rows set [备注2]='又新'").ok);
    for (int fill = 0; fill < 2; ++fill) {
      ASSERT_EQ(Fill(sql = "select * from list_rows"), 2);
      EXPECT_EQ(list_->cellText(0, 6), "又新");
    }
  }
  // The table gone: an empty list, and once it is back its rows again.
  ASSERT_TRUE(vx::RunStatement(db_, "drop table list_rows").ok);
  EXPECT_EQ(Fill(sql = "select * from list_rows"), 0);
  // The table is recreated with only two fields. The single row's ID, 7, must come back as row
  // data.
  ASSERT_TRUE(vx::RunStatement(db_, "create table list_rows ([ID] integer primary key, [收费项目] varchar(40))").ok);
  ASSERT_TRUE(vx::RunStatement(db_, "insert into list_rows ([ID],[收费项目]) values (7,'回来了')").ok);
  ASSERT_EQ(Fill(sql = "select * from list_rows"), 1);
  EXPECT_EQ(list_->cellText(0, 1), "回来了");
  EXPECT_EQ(list_->rowData(0), 7);
}

// A result names its columns as the statement does: aliases, expressions,
// names qualified by their table, every column of "*".
TEST_F(ListLoader, ResultsNameTheirColumnsAsTheStatementDoes) {
  InsertNumbered(2);
  // The alias keeps its name, l.[ID] is named ID without its table prefix, and count(*) takes its
  // alias. The names follow select-list order.
  vx::QueryResult r = vx::test::Reached(vx::RunQuery(db_,
                                   "select l.[收费项目] as [项目别名], l.[ID], count(*) as [条数] from list_rows l "
                                   "group by l.[收费项目], l.[ID] order by l.[ID]"));
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(r.columns(), (std::vector<std::string>{"项目别名", "ID", "条数"}));
  EXPECT_EQ(r.text("项目别名"), "项目1");
  // The second argument 1 is passed as given. With "*" the first two names are ID and 收费项目 in
  // table order, and others may follow.
  r = vx::test::Reached(vx::RunQuery(db_, "select * from list_rows", 1));
  ASSERT_TRUE(r.ok()) << r.message();
  ASSERT_GE(r.columns().size(), 2u);
  EXPECT_EQ(r.columns()[0], "ID");
  EXPECT_EQ(r.columns()[1], "收费项目");
}

// Several queries in one call: the results come in order; where the engine
// runs them as one request a failing statement fails all of them.
TEST_F(ListLoader, RunQueriesGivesOneResultPerStatement) {
  InsertNumbered(3);
  // Three statements give three results in the same order. The last matches no row but still names
  // its one column.
  std::vector<vx::QueryResult> results = vx::test::Reached(vx::RunQueries(
      db_, {"select count(*) from list_rows", "select [ID],[收费项目] from list_rows where [ID]>1 order by [ID]",
            "select [收费项目] from list_rows where [ID]=99"}));
  ASSERT_EQ(results.size(), 3u);
  for (const vx::QueryResult& r : results) EXPECT_TRUE(r.ok()) << r.message();
  // A size_t argument reads a column by position and a string reads it by name. The checks show
  // the first row: 项目2 for IDs 2 and 3.
  EXPECT_EQ(results[0].text(std::size_t{0}), "3");
  ASSERT_EQ(results[1].rowCount(), 2u);
  EXPECT_EQ(results[1].columns(), (std::vector<std::string>{"ID", "收费项目"}));
  EXPECT_EQ(results[1].text("收费项目"), "项目2");
  EXPECT_EQ(results[2].rowCount(), 0u);
  EXPECT_EQ(results[2].columns().size(), 1u);

  // The middle statement fails. Whether its neighbours fail too depends on RunsQueriesInOneRequest
  // for this engine.
  results = vx::test::Reached(vx::RunQueries(db_, {"select 1", "select * from no_such_table", "select 2"}));
  ASSERT_EQ(results.size(), 3u);
  EXPECT_FALSE(results[1].ok());
  EXPECT_FALSE(results[1].message().empty());
  if (vx::RunsQueriesInOneRequest(db_)) {
    EXPECT_FALSE(results[0].ok());
    EXPECT_FALSE(results[2].ok());
  } else {
    EXPECT_TRUE(results[0].ok());
    EXPECT_EQ(results[2].text(std::size_t{0}), "2");
  }
  // An empty list gives no results, and a single statement gives exactly one.
  EXPECT_TRUE(vx::test::Reached(vx::RunQueries(db_, {})).empty());
  ASSERT_EQ(vx::test::Reached(vx::RunQueries(db_, {"select 5"})).size(), 1u);
}

}  // namespace
