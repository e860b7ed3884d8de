// The settlement and discharge notice windows as the desktop opens them: the
// built Vextodll.so in a program folder, the exports 住院费用结帐 (with the
// patient as its third argument) and 出院通知 called through the module call
// while a QApplication runs. Each window is found as the active modal window,
// looked at, pictured and closed with its frame's close button.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <cstdlib>

#include "db/schema.h"
#include "tests/desktop/test_program_folder.h"
#include "tests/inpatient/window_test_fixture.h"
#include "tests/support/gui_test_app.h"

namespace {

// What the callback saw in the modal window. found stays false if the window never appeared.
// fields and rows hold only the names actually found, so at() on a missing one throws and fails
// the test.
struct Seen {
  bool found = false;
  std::string objectName, frameTitle;
  std::vector<std::string> tabs;
  std::map<std::string, std::string> fields;
  std::map<std::string, int> rows;
  bool picture = false;
};

// Calls the export and looks at the modal window it shows.
Seen OpenThroughExport(vx::test::TestProgramFolder& folder, const std::string& exportName,
                       const std::string& patient, const std::vector<std::string>& fields,
                       const std::vector<std::string>& lists, const std::string& pictureName) {
  Seen seen;
  // The export is called with "1" and then the patient as its arguments; the callback gets the
  // active modal window.
  const int result =
      vx::test::CallExportAndLook(folder.path(), exportName, "1", patient, [&](QWidget* w) {
        seen.found = true;
        seen.objectName = w->objectName().toStdString();
        seen.frameTitle = vx::test::FrameTitle(w);
        // Tabs are read only from the tab widget named 选择夹1; if it is absent, tabs stays empty.
        if (auto* tabs = w->findChild<QTabWidget*>(QStringLiteral("选择夹1")))
          for (int i = 0; i < tabs->count(); ++i)
            seen.tabs.push_back(tabs->tabText(i).toStdString());
        for (const std::string& name : fields)
          if (auto* edit = w->findChild<QLineEdit*>(QString::fromStdString(name)))
            seen.fields[name] = edit->text().toStdString();
        for (const std::string& name : lists)
          if (auto* list = w->findChild<QTableView*>(QString::fromStdString(name)))
            seen.rows[name] = list->model()->rowCount();
        // The picture is saved into the program folder under pictureName.
        seen.picture = vx::test::SavePicture(w, folder.file(pictureName), pictureName);
      });
  // The export answers 1 when it ran; a different answer is reported with the export's name.
  EXPECT_EQ(result, 1) << exportName;
  return seen;
}

// Fixture that prepares the library folder and its schema. It seeds the two numbered forms with
// empty year, month and day, so a number is the 码头 plus the serial padded to four digits, along
// with patient ZY1 and one settled (结) charge line of 120.5.
class SettlementDischargeExports : public ::testing::Test {
 protected:
  void SetUp() override {
    vx::test::PrepareLibraryFolder(folder_);
    std::string error;
    ASSERT_TRUE(vx::ApplySchema(folder_.db(), &error)) << error;
    // 码头 JZ with serial 7 and four digits gives JZ0007.
    folder_.Exec("insert into setup_biaodan ([表单名称],[库],[表],[码头],[年],[月],[日],[流水位数],"
                 "[流水],[当前获取帐号],[获取时间]) values "
                 "('住院费用结帐','list_sf_zy_jz','','JZ','','','','4','7','','')");
    // 码头 CT with serial 3 and four digits gives CT0003.
    folder_.Exec("insert into setup_biaodan ([表单名称],[库],[表],[码头],[年],[月],[日],[流水位数],"
                 "[流水],[当前获取帐号],[获取时间]) values "
                 "('出院通知','list_cytz','','CT','','','','4','3','','')");
    folder_.Exec("insert into setup_biaodan ([表单名称],[库]) values ('住院登记','list_zydj')");
    folder_.Exec("insert into list_zydj ([住院号],[状态],[病人姓名]) values "
                 "('ZY1','已处理','王五')");
    folder_.Exec("insert into jcb_sf_zy ([住院号],[收费类型],[收费项目],[收费项目名称],[金额],"
                 "[状态]) values ('ZY1','药品','Y01','阿莫西林','120.5','结')");
  }
  // The folder is named after this test file, so its pictures and database stay apart from other
  // tests.
  vx::test::TestProgramFolder folder_{"settlement_discharge_exports"};
};

TEST_F(SettlementDischargeExports, SettlementOpensForThePatientHandedToTheExport) {
  const Seen seen = OpenThroughExport(folder_, "住院费用结帐", "ZY1",
                                      {"住院费用结帐号", "住院号", "病人姓名", "实收总额"},
                                      {"已核框", "清单框"}, "settlement_window.png");
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.objectName, "SettlementWindow");
  EXPECT_EQ(seen.frameTitle, "住院费用结帐");
  EXPECT_EQ(seen.tabs, (std::vector<std::string>{" 已核算项目 ", " 费用清单 "}));
  EXPECT_EQ(seen.fields.at("住院费用结帐号"), "JZ0007");
  EXPECT_EQ(seen.fields.at("住院号"), "ZY1");
  EXPECT_EQ(seen.fields.at("病人姓名"), "王五");
  // The single 120.5 line, shown to the cent, gives 120.50; it is also the one row in each list.
  EXPECT_EQ(seen.fields.at("实收总额"), "120.50");
  EXPECT_EQ(seen.rows.at("已核框"), 1);
  EXPECT_EQ(seen.rows.at("清单框"), 1);
  EXPECT_TRUE(seen.picture);
}

TEST_F(SettlementDischargeExports, DischargeNoticeOpensWithoutAPatient) {
  const Seen seen = OpenThroughExport(folder_, "出院通知", "ZY1", {"出院通知号", "住院号", "押金合计"},
                                      {"收费项目框", "处方框", "器械框", "领用框"},
                                      "discharge_notice_window.png");
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.objectName, "DischargeNoticeWindow");
  EXPECT_EQ(seen.frameTitle, "出院通知");
  EXPECT_EQ(seen.tabs, (std::vector<std::string>{" 收费项目明细 ", " 住院处方 ", " 还器械 ",
                                                 " 领器械 "}));
  EXPECT_EQ(seen.fields.at("出院通知号"), "CT0003");
  EXPECT_EQ(seen.fields.at("住院号"), "");  // the export hands no patient on
  EXPECT_EQ(seen.fields.at("押金合计"), "0.00");
  // Four entries mean all four lists were found; their row counts are not checked.
  EXPECT_EQ(seen.rows.size(), 4u);
  EXPECT_TRUE(seen.picture);
}

}  // namespace
