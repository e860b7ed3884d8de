// Tag-bound controls loaded from a record and list rows saved as detail rows,
// on the engine chosen by VX_TEST_ENGINE.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QComboBox>
#include <QLineEdit>
#include <memory>

#include "inpatient/field_binding.h"
#include "platform/odbc/odbc_connection.h"
#include "platform/odbc/odbc_result.h"
#include "platform/ui/date_box.h"
#include "platform/ui/form_loader.h"
#include "platform/ui/list_view.h"
#include "platform/ui/message_port.h"
#include "shared/database_connection.h"
#include "shared/sql_operations.h"
#include "tests/support/answer_matchers.h"
#include "tests/support/gui_test_app.h"
#include "tests/support/test_engine.h"

namespace {

// A window with controls of each kind; 401003 sits before 401002 on purpose
// (controls are found by code, not by order).
const char kForm[] = R"(<ui version="4.0"><widget class="QWidget" name="w">
  <widget class="QLineEdit" name="住院号"><property name="tag"><string>401001住院号</string></property></widget>
  <widget class="QLineEdit" name="医生"><property name="tag"><string>401003医生</string></property></widget>
  <widget class="QLineEdit" name="病人姓名"><property name="tag"><string>401002病人姓名</string></property></widget>
  <widget class="QLineEdit" name="备注"><property name="tag"><string>401004</string></property></widget>
  <widget class="QComboBox" name="状态"><property name="tag"><string>501001状态</string></property>
    <item><property name="text"><string>未处理</string></property></item>
    <item><property name="text"><string>已处理</string></property></item></widget>
  <widget class="QComboBox" name="科室"><property name="tag"><string>501002科室</string></property></widget>
  <widget class="VxDateBox" name="入院日期"><property name="tag"><string>601001入院日期</string></property></widget>
 </widget></ui>)";

class FieldBinding : public ::testing::Test {
 protected:
  void SetUp() override {
    VX_REQUIRE_ENGINE(folder_);
    ASSERT_EQ(vx::ConnectDatabase(db_), 1) << vx::LastDatabaseMessage(db_);
    std::string error;
    window_.reset(vx::LoadFormFromBytes(QByteArray(kForm), nullptr, &error));
    ASSERT_TRUE(window_) << error;
    Exec("insert into list_zydj ([住院号],[状态],[入院日期],[科室],[病人姓名],[医生]) values "
         "('ZY1','已锁定','2024-3-5','内科','张三','李医生')");
    id_ = vx::test::Reached(vx::SelectFieldByKey(db_, "list_zydj", "ID", "住院号", "ZY1"));
    ASSERT_FALSE(id_.empty());
  }
  void Exec(const std::string& sql) { ASSERT_TRUE(vx::RunStatement(db_, sql).ok) << sql; }
  std::string Text(const char* name) {
    return vx::BoundControlText(vx::FindComponent(window_.get(), name));
  }
  long long Id() const { return std::stoll(id_); }

  vx::test::EngineFolder folder_;
  vx::DatabaseRef db_;
  vx::ScriptedMessagePort port_;
  vx::ScopedMessagePort scope_{port_};
  std::unique_ptr<QWidget> window_;
  std::string id_;
};

TEST(FieldTags, CodeKindAndColumn) {
  EXPECT_EQ(vx::TagCode("401003病人姓名"), 401003);
  EXPECT_EQ(vx::TagCode("40100"), std::nullopt);
  EXPECT_EQ(vx::TagCode("list_sf_zy_hs_grd"), std::nullopt);
  EXPECT_EQ(vx::FieldKindOfCode(501001), vx::FieldKind::Choice);
  EXPECT_EQ(vx::FieldKindOfCode(601002), vx::FieldKind::Date);
  EXPECT_EQ(vx::FieldKindOfCode(301001), std::nullopt);
  EXPECT_EQ(vx::BoundColumn("401003病人姓名", 401003), "病人姓名");
  EXPECT_EQ(vx::BoundColumn("401001", 401001), "");
}

// The ranges include both ends: edits 401002 to 401004 cover 病人姓名, 医生 and 备注, combos 501001 to
// 501002 cover both combos, and the date range of one code covers 入院日期.
TEST_F(FieldBinding, LoadsEachKindFromTheColumnItsTagNames) {
  vx::LoadRecordToEdits(window_.get(), db_, "list_zydj", Id(), 401002, 401004);
  vx::LoadRecordToCombos(window_.get(), db_, "list_zydj", Id(), 501001, 501002);
  vx::LoadRecordToDates(window_.get(), db_, "list_zydj", Id(), 601001, 601001);
  EXPECT_EQ(Text("住院号"), "");  // outside the range: the number is never loaded
  EXPECT_EQ(Text("病人姓名"), "张三");
  EXPECT_EQ(Text("医生"), "李医生");
  EXPECT_EQ(Text("备注"), "");  // a tag without a column is not bound
  EXPECT_EQ(Text("状态"), "已锁定");  // shown although none of its items
  EXPECT_EQ(Text("科室"), "内科");
  // The row was written as '2024-3-5' without zero padding and reads back padded, with a midnight
  // time.
  EXPECT_EQ(Text("入院日期"), "2024-03-05 00:00:00");
}

// With the first and last code equal, only the control whose tag has exactly that code is filled:
// 医生 (401003) gets its value, while 病人姓名 (401002) just below stays empty.
TEST_F(FieldBinding, RangeOfOneCodeFillsOneControl) {
  vx::LoadRecordToEdits(window_.get(), db_, "list_zydj", Id(), 401003, 401003);
  EXPECT_EQ(Text("医生"), "李医生");
  EXPECT_EQ(Text("病人姓名"), "");
}

// The controls are first filled from the real row, then loaded again with an ID 1000 past it that
// has no row; the missing record clears the same ranges rather than keeping the earlier text, and
// it shows no message.
TEST_F(FieldBinding, MissingRecordEmptiesTheRange) {
  vx::LoadRecordToEdits(window_.get(), db_, "list_zydj", Id(), 401002, 401003);
  vx::LoadRecordToDates(window_.get(), db_, "list_zydj", Id(), 601001, 601001);
  vx::LoadRecordToEdits(window_.get(), db_, "list_zydj", Id() + 1000, 401002, 401003);
  vx::LoadRecordToDates(window_.get(), db_, "list_zydj", Id() + 1000, 601001, 601001);
  EXPECT_EQ(Text("病人姓名"), "");
  EXPECT_EQ(Text("医生"), "");
  EXPECT_EQ(Text("入院日期"), "");
  EXPECT_TRUE(port_.entries.empty());
}

// Adds a list whose column 0 is the "*" row number, column 1 the item code and column 2 the
// amount, plus one existing row for each of the documents HS1 (amount 1) and HS2 (amount 2), so
// replacing and leaving other documents alone can both be checked.
class GridRows : public FieldBinding {
 protected:
  void SetUp() override {
    FieldBinding::SetUp();
    // The base SetUp can stop the test with a fatal failure or a skip; the list and rows are only
    // built when it got through.
    if (HasFatalFailure() || IsSkipped()) return;
    list_.appendColumn("*", 20);
    list_.appendColumn("收费项目编号", 60);
    list_.appendColumn("金额", 60);
    Exec("insert into list_sf_zy_hs_grd ([住院费用核算号],[金额]) values ('HS1','1')");
    Exec("insert into list_sf_zy_hs_grd ([住院费用核算号],[金额]) values ('HS2','2')");
  }
  int AddRow(const std::string& item, const std::string& amount) {
    // Each new row's caption in column 0 is its 1-based position, taken from the row count before
    // the append.
    const int row = list_.appendRow(std::to_string(list_.rowCount() + 1));
    list_.setCell(row, 1, item);
    list_.setCell(row, 2, amount);
    return row;
  }
  // Reads one document's rows in ID order as "item|amount", so the order the rows were saved in is
  // checked too; an empty cell reads as empty text.
  std::vector<std::string> Rows(const std::string& key) {
    vx::QueryResult r = vx::test::Reached(vx::RunQuery(
        db_, "select * from list_sf_zy_hs_grd where [住院费用核算号]='" + key + "' order by [ID]"));
    std::vector<std::string> out;
    for (; !r.atEnd(); r.moveNext()) out.push_back(r.text("收费项目编号") + "|" + r.text("金额"));
    return out;
  }
  vx::ListView list_;
};

// HS1's earlier "|1" row is gone afterwards, so saving replaces the document's rows rather than
// adding to them.
TEST_F(GridRows, ReplaceTheDocumentsRowsWithTrueValues) {
  AddRow("XM1", "12.50");
  const int hidden = AddRow("XM2", "3");
  // blankCell only hides the shown value: the saved row keeps 3, and the column sum counts it,
  // 12.50 + 3 + 4 = 19.5.
  list_.blankCell(hidden, 2);  // a column the user may not see
  AddRow("", "4");             // empty cells are left out of the row
  // Even a row with every cell empty is saved, holding only the key column set to HS1.
  AddRow("", "");              // only the key
  ASSERT_TRUE(vx::SaveGridRows(db_, list_, "住院费用核算号", "HS1", "list_sf_zy_hs_grd"));
  EXPECT_EQ(Rows("HS1"), (std::vector<std::string>{"XM1|12.50", "XM2|3", "|4", "|"}));
  EXPECT_EQ(Rows("HS2"), std::vector<std::string>{"|2"});  // another document untouched
  EXPECT_DOUBLE_EQ(vx::GridColumnSum(list_, 2), 19.5);     // the hidden 3 counts
  // Columns are found by caption, including the "*" column at 0; a caption no column has gives -1.
  EXPECT_EQ(vx::GridColumnByCaption(list_, "金额"), 2);
  EXPECT_EQ(vx::GridColumnByCaption(list_, "*"), 0);
  EXPECT_EQ(vx::GridColumnByCaption(list_, "数量"), -1);

  list_.clearRows();  // an empty list deletes the document's rows
  ASSERT_TRUE(vx::SaveGridRows(db_, list_, "住院费用核算号", "HS1", "list_sf_zy_hs_grd"));
  EXPECT_TRUE(Rows("HS1").empty());
  EXPECT_TRUE(port_.entries.empty());
}

// An empty table name, and later a caption holding a bracket and a comma, are each refused with
// the 提示 / 错误的标记！ message, and HS1 keeps its "|1" row, so the refusal comes before any row is
// deleted.
TEST_F(GridRows, WrongMarkingWritesNothing) {
  AddRow("XM1", "1");
  EXPECT_FALSE(vx::SaveGridRows(db_, list_, "住院费用核算号", "HS1", ""));
  list_.appendColumn("金额],[状态", 60);  // a caption that is no column name
  EXPECT_FALSE(vx::SaveGridRows(db_, list_, "住院费用核算号", "HS1", "list_sf_zy_hs_grd"));
  ASSERT_EQ(port_.entries.size(), 2u);
  EXPECT_EQ(port_.entries[0].title, "提示");
  EXPECT_EQ(port_.entries[0].text, "错误的标记！");
  EXPECT_EQ(Rows("HS1"), std::vector<std::string>{"|1"});
}

// The extra column exists in the list but not in the table, and row 0 has a value in it, so the
// first insert fails. HS1 ends with no rows: its old row was deleted, and XM2 after the failed row
// is never written.
TEST_F(GridRows, FailedInsertStopsTheRowsAfterIt) {
  AddRow("XM1", "1");
  AddRow("XM2", "2");
  list_.appendColumn("没有的列", 60);  // a name, but no column of the table
  list_.setCell(0, 3, "x");
  EXPECT_FALSE(vx::SaveGridRows(db_, list_, "住院费用核算号", "HS1", "list_sf_zy_hs_grd"));
  ASSERT_EQ(port_.entries.size(), 1u);  // the one failed insert, shown once
  EXPECT_EQ(port_.entries[0].what, "error");
  EXPECT_TRUE(Rows("HS1").empty());
}

}  // namespace
