// Charge lines written by the fee accounting and settled by the settlement,
// on the engine chosen by VX_TEST_ENGINE.
#include <gtest/gtest.h>

#include "inpatient/charge_posting.h"
#include "platform/ui/list_view.h"
#include "shared/number_text.h"
#include "tests/inpatient/money_fixture.h"
#include "tests/support/answer_matchers.h"
#include "tests/support/gui_test_app.h"

namespace {

class ChargePosting : public vx::test::MoneyDatabase {
 protected:
  // One jcb_sf_zy row, with every column read as text.
  struct Line {
    std::string id, business, number, terminal, account, category, item, date, time, amount,
        state, name, prescription, note;
  };
  // All charge lines of one patient, in ID order, so a test can index lines by the order they were
  // written.
  std::vector<Line> Lines(const std::string& patient) {
    vx::QueryResult r = vx::test::Reached(vx::RunQuery(
        db_, "select * from jcb_sf_zy where [住院号]='" + patient + "' order by [ID]"));
    std::vector<Line> lines;
    for (r.moveFirst(); !r.atEnd(); r.moveNext())
      lines.push_back({r.text("ID"), r.text("业务"), r.text("业务号"), r.text("机台"),
                       r.text("帐号"), r.text("收费类型"), r.text("收费项目"), r.text("收费日期"),
                       r.text("收费时间"), r.text("金额"), r.text("状态"), r.text("收费项目名称"),
                       r.text("处方号"), r.text("备注")});
    return lines;
  }
  // Both rows have id 0, so the accounting inserts them as new lines. Their amounts sum to 12.50 +
  // 1234567.89 = 1234580.39.
  const std::vector<vx::ChargeListRow> kRows{
      {"医疗", "ZL01", "12.50", "换药", "CF001", 0},
      {"药品", "YP07", "1234567.89", "注射液", "CF002", 0},
  };
};

TEST_F(ChargePosting, AccountingInsertsOneLinePerRowWithOneTimeStamp) {
  // An empty row list writes nothing, whatever the business or state.
  EXPECT_EQ(vx::PostChargeLines(db_, {}, "住院", "HS01", "ZY001", "结").written, 0);
  EXPECT_TRUE(Lines("ZY001").empty());

  auto result = vx::PostChargeLines(db_, kRows, vx::kBusinessAccounting, "HS01", "ZY001",
                                    vx::kChargeAccounted);
  EXPECT_EQ(result.written, 2);
  EXPECT_EQ(result.rowWritten, (std::vector<bool>{true, true}));
  EXPECT_EQ(vx::FormatAmount(result.amount), "1234580.39");
  auto lines = Lines("ZY001");
  ASSERT_EQ(lines.size(), 2u);
  for (const Line& l : lines) {
    EXPECT_EQ(l.business, "住院");
    EXPECT_EQ(l.number, "HS01");
    EXPECT_EQ(l.state, "结");
    // The terminal JT07 and the account tester come from the fixture's session, not from the rows.
    EXPECT_EQ(l.terminal, "JT07");
    EXPECT_EQ(l.account, "tester");
    EXPECT_EQ(l.note, "");
    // Every line shares the first line's date and time, which shows that one time stamp is taken
    // for the whole posting.
    EXPECT_EQ(l.date, lines[0].date);
    EXPECT_EQ(l.time, lines[0].time);
  }
  EXPECT_TRUE(vx::ParseDateText(lines[0].date).has_value()) << lines[0].date;
  // The date has no zero-padded parts, and the time is hh:mm.
  EXPECT_EQ(lines[0].date.find("-0"), std::string::npos) << lines[0].date;
  EXPECT_EQ(lines[0].time.size(), 5u) << lines[0].time;  // hh:mm, no seconds
  EXPECT_EQ(lines[0].category, "医疗");
  EXPECT_EQ(lines[0].item, "ZL01");
  EXPECT_EQ(lines[0].name, "换药");
  EXPECT_EQ(lines[0].prescription, "CF001");
  EXPECT_EQ(vx::TextToNumber(lines[1].amount), 1234567.89);
}

TEST_F(ChargePosting, SettlementMovesEachAccountedLineOnceAndCreatesNone) {
  vx::PostChargeLines(db_, kRows, "住院", "HS01", "ZY001", "结");
  vx::PostChargeLines(db_, {{"药品", "YP09", "3", "片剂", "CF003", 0}}, "住院", "HS02", "ZY002",
                      "结");
  auto before = Lines("ZY001");
  ASSERT_EQ(before.size(), 2u);
  const long long id0 = std::stoll(before[0].id), id1 = std::stoll(before[1].id);
  const long long other = std::stoll(Lines("ZY002").at(0).id);

  // Settlement finds a line by id, category and patient. Row 3 has the right id but the wrong
  // category, row 4 is ZY002's line and row 5's id does not exist. Only rows 1 and 2 are written,
  // and only their amounts are summed.
  std::vector<vx::ChargeListRow> settle{
      {"医疗", "ZL01", "12.50", "换药", "CF001", id0},
      {"药品", "YP07", "1234567.89", "注射液", "CF002", id1},
      {"医疗", "YP07", "5", "x", "CF002", id1},        // category does not match: not found
      {"药品", "YP09", "3", "片剂", "CF003", other},   // another patient's line
      {"药品", "YP00", "9", "无", "CF009", 987654},    // no such line: not created
  };
  auto first = vx::PostChargeLines(db_, settle, vx::kBusinessSettlement, "JZ01", "ZY001",
                                   vx::kChargeSettled);
  EXPECT_EQ(first.rowWritten, (std::vector<bool>{true, true, false, false, false}));
  EXPECT_EQ(vx::FormatAmount(first.amount), "1234580.39");
  auto after = Lines("ZY001");
  ASSERT_EQ(after.size(), 2u);
  for (const Line& l : after) {
    EXPECT_EQ(l.state, "清");
    EXPECT_EQ(l.business, "住院费用结帐");
    EXPECT_EQ(l.number, "JZ01");
  }
  EXPECT_EQ(Lines("ZY002").at(0).state, "结");
  // Still three lines in total: settlement updates existing lines and never inserts one.
  EXPECT_EQ(Column("select * from jcb_sf_zy", "ID").size(), 3u);

  // A second settlement of the same lines changes nothing.
  auto second = vx::PostChargeLines(db_, settle, vx::kBusinessSettlement, "JZ02", "ZY001",
                                    vx::kChargeSettled);
  EXPECT_EQ(second.written, 0);
  EXPECT_EQ(second.amount, 0);
  EXPECT_EQ(Lines("ZY001").at(0).number, "JZ01");
}

TEST_F(ChargePosting, ListRowsAreReadByCaptionFromTheTrueValues) {
  vx::ListView list;
  // Columns are found by caption, not by position. 状态 is present but left empty.
  for (const char* title : {"*", "收费类型", "收费项目编号", "收费项目名称", "金额", "状态", "处方号"})
    list.appendColumn(title, 60);
  int r = list.appendRow("1");
  list.setCell(r, 1, "药品");
  list.setCell(r, 2, "YP07");
  list.setCell(r, 3, "注射液");
  list.setCell(r, 4, "8.80");
  list.setCell(r, 6, "CF002");
  // The cell is blanked in display only. The row is still read from its stored value, and
  // setRowData supplies the line id, 41.
  list.blankCell(r, 6);  // a column this user may not see still writes its value
  list.setRowData(r, 41);

  auto rows = vx::ChargeRowsFromList(list, 0);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].category, "药品");
  EXPECT_EQ(rows[0].item, "YP07");
  EXPECT_EQ(rows[0].amount, "8.80");
  EXPECT_EQ(rows[0].itemName, "注射液");
  EXPECT_EQ(rows[0].prescription, "CF002");
  EXPECT_EQ(rows[0].id, 41);
  // Switch 1 reads the column "收费项目", which this list does not have.
  EXPECT_EQ(vx::ChargeRowsFromList(list, 1).at(0).item, "");

  // Posting straight from the list with switch 0 writes the same values that ChargeRowsFromList
  // returned.
  vx::PostChargeLines(db_, list, "住院", "HS05", "ZY005", "结", 0);
  auto lines = Lines("ZY005");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].prescription, "CF002");
  EXPECT_EQ(lines[0].item, "YP07");
}

TEST_F(ChargePosting, APostingLineIsAccountedOnlyOnceAndOnlyForItsPatient) {
  Exec("insert into list_zyzljz ([住院治疗记帐号],[住院号]) values ('ZL01','ZY001')");
  Exec("insert into list_zyzljz_grd ([住院治疗记帐号],[收费项目编号],[状态]) values "
       "('ZL01','T1','记')");
  Exec("insert into list_zyfyjz ([住院发药记帐号],[住院号]) values ('FY01','ZY001')");
  Exec("insert into list_zyfyjz_grd ([住院发药记帐号],[收费项目编号],[状态]) values "
       "('FY01','D1','记')");
  const long long treatment =
      std::stoll(Column("select * from list_zyzljz_grd", "ID").at(0));
  const long long drug = std::stoll(Column("select * from list_zyfyjz_grd", "ID").at(0));

  // A posting line is accounted only when patient, item, form (医疗 for treatments, 药品 for drugs)
  // and id all match. 器械 matches neither form.
  EXPECT_EQ(vx::AccountPostingLine(db_, "医疗", "ZY002", "T1", treatment), 0);  // not ZY002's
  EXPECT_EQ(vx::AccountPostingLine(db_, "医疗", "ZY001", "T2", treatment), 0);  // other item
  EXPECT_EQ(vx::AccountPostingLine(db_, "药品", "ZY001", "T1", treatment), 0);  // other form
  EXPECT_EQ(vx::AccountPostingLine(db_, "器械", "ZY001", "T1", treatment), 0);
  EXPECT_EQ(vx::AccountPostingLine(db_, "医疗", "ZY001", "T1", treatment), 1);
  // Once the line is 结, a second run finds nothing to account. The drug line stays 记 until its own
  // call, and no prompt is raised at any point.
  EXPECT_EQ(vx::AccountPostingLine(db_, "医疗", "ZY001", "T1", treatment), 0);  // second run
  EXPECT_EQ(Column("select * from list_zyzljz_grd", "状态"), std::vector<std::string>{"结"});
  EXPECT_EQ(Column("select * from list_zyfyjz_grd", "状态"), std::vector<std::string>{"记"});
  EXPECT_EQ(vx::AccountPostingLine(db_, "药品", "ZY001", "D1", drug), 1);
  EXPECT_TRUE(port_.entries.empty());
}

}  // namespace
