// Pick results split into fields and texts, the columns the object picker
// searches, and the shape of its search statements.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include "inpatient/object_picker_window.h"
#include "inpatient/pickers.h"
#include "platform/ui/list_view.h"
#include "tests/support/gui_test_app.h"

namespace {

struct SplitCase {
  const char* result;
  long long id;
  const char* number;  // the number field afterwards (it starts as "OLD")
  const char* name;    // the name field afterwards (it starts as "old name")
};

TEST(SplitPickResult, FillsTheFieldsOnlyWhenSomethingWasChosen) {
  const SplitCase cases[] = {
      {"12|ZY0001|张三|", 12, "ZY0001", "张三"},
      {"7|NK101|内科101床", 7, "NK101", "内科101床"},
      {"8|YS0002", 8, "YS0002", "old name"},
      {"12.9|A|B", 12, "A", "B"},
      // Nothing chosen: the empty text, "0|||", a leading 0 or minus, and
      // a first part that is no positive ID (the cancelled object picker's
      // single blank among them).
      {"", 0, "OLD", "old name"},
      {"0|||", 0, "OLD", "old name"},
      {"0|ZY1|张三", 0, "OLD", "old name"},
      {"012|ZY1|张三", 0, "OLD", "old name"},
      {"-3|ZY1|张三", 0, "OLD", "old name"},
      {" ", 0, "OLD", "old name"},
      {"abc|ZY1|张三", 0, "OLD", "old name"},
      // The ID alone: the number field is emptied, so the ID is never loaded
      // under the number of the document shown before.
      {"15", 15, "", "old name"},
      {"15|", 15, "", "old name"},
  };
  for (const SplitCase& c : cases) {
    QLineEdit number(QStringLiteral("OLD"));
    QLineEdit name(QString::fromUtf8("old name"));
    EXPECT_EQ(vx::SplitPickResult(c.result, &number, &name), c.id) << c.result;
    EXPECT_EQ(number.text().toStdString(), c.number) << c.result;
    EXPECT_EQ(name.text().toStdString(), c.name) << c.result;

    std::string numberText = "OLD";
    std::string nameText = "old name";
    EXPECT_EQ(vx::SplitObjectPickerResult(c.result, &numberText, &nameText), c.id) << c.result;
    EXPECT_EQ(numberText, c.number) << c.result;
    EXPECT_EQ(nameText, c.name) << c.result;
  }
}

TEST(SplitPickResult, StaffFamilyWritesTheNameIntoTheOnlyTarget) {
  QLineEdit doctor(QStringLiteral("before"));
  EXPECT_EQ(vx::SplitPickResult("3|YG003|张伟", nullptr, &doctor), 3);
  EXPECT_EQ(doctor.text().toStdString(), "张伟");
  EXPECT_EQ(vx::SplitPickResult("", nullptr, &doctor), 0);
  EXPECT_EQ(doctor.text().toStdString(), "张伟");
}

TEST(SplitPickResult, ComboTargetShowsTheTextEvenWhenItIsNoItem) {
  QComboBox combo;
  combo.addItem(QString::fromUtf8("内科"));
  combo.addItem(QString::fromUtf8("外科"));
  vx::SplitPickResult("4|外科", &combo);
  EXPECT_EQ(combo.currentText().toStdString(), "外科");
  vx::SplitPickResult("5|儿科", &combo);
  EXPECT_EQ(combo.currentText().toStdString(), "儿科");
}

TEST(ObjectPickerColumns, DatesFiguresAndKeysAreNotSearchedButNumbersAndNamesAre) {
  const std::pair<const char*, bool> cases[] = {
      {"病床编号", true},   {"病床名称", true}, {"科室", true},      {"状态", true},
      {"单价", false},      {"入院日期", false}, {"更新时间", false}, {"ID", false},
      {"床位数", false},    {"序号", false},     {"会计期间", false}, {"编号日期", false},
      {"入库单编号", true}, {"出厂名称", true},  {"id", true},  // the match is case-sensitive
  };
  for (const auto& [column, searched] : cases)
    EXPECT_EQ(vx::IsSearchableColumn(column), searched) << column;
}

TEST(ObjectPickerStatement, ExactAndPartialConditionsQuoteAndEscapeTheTypedText) {
  const std::vector<std::string> columns = {"病床编号", "病床名称"};
  EXPECT_EQ(vx::ObjectSearchStatement("病床", "dx_bc", columns, "A'1", false),
            "select distinct [病床编号] as [对象编号],[病床名称] as [对象名称],[ID] from dx_bc "
            "where [病床编号]='A''1' or [病床名称]='A''1' group by [病床编号],[病床名称],[ID] "
            "order by [病床编号]");
  EXPECT_EQ(vx::ObjectSearchStatement("病床", "dx_bc", {"病床编号"}, "5%_!", true),
            "select distinct [病床编号] as [对象编号],[病床名称] as [对象名称],[ID] from dx_bc "
            "where [病床编号] like '%5!%!_!!%' escape '!' group by [病床编号],[病床名称],[ID] "
            "order by [病床编号]");
  // Refused: no column, or a name from the configuration that is no name.
  EXPECT_EQ(vx::ObjectSearchStatement("病床", "dx_bc", {}, "x", false), "");
  EXPECT_EQ(vx::ObjectSearchStatement("病床", "dx_bc; drop table t", columns, "x", false), "");
  EXPECT_EQ(vx::ObjectSearchStatement("病]床", "dx_bc", columns, "x", false), "");
  EXPECT_EQ(vx::ObjectSearchStatement("病床", "dx_bc", {"a] or 1=1 --"}, "x", false), "");
}

TEST(SelectedRowText, KeyAndTrueCellValuesOfTheSelectedRow) {
  vx::ListView list;
  list.appendColumn("*", 20);
  list.appendColumn("对象编号", 100);
  list.appendColumn("对象名称", 200);
  EXPECT_EQ(vx::SelectedRowText(list, 1, 2), "0||");  // no row: nothing chosen
  for (int r = 0; r < 2; ++r) {
    list.appendRow(std::to_string(r + 1));
    list.setRowData(r, 40 + r);
    list.setCell(r, 1, "NK10" + std::to_string(r));
    list.setCell(r, 2, "床" + std::to_string(r));
  }
  list.blankCell(1, 1);  // a column the user may not see keeps its value
  list.setCurrentCell(1, 1);
  EXPECT_EQ(vx::SelectedRowText(list, 1, 2), "41|NK101|床1");
  EXPECT_EQ(vx::SelectedRowText(list), "41");
}

}  // namespace
