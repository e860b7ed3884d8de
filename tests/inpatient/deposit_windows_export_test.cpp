// The two deposit windows as the desktop opens them: the built Vextodll.so in
// a program folder, its exports 押金收取, 预付押金 and 押金催费 called through
// the module call. Each window is found as the active modal window, its
// fields are read, it is pictured and closed with its frame's close button.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <cstdlib>
#include <map>

#include "tests/desktop/test_program_folder.h"
#include "tests/inpatient/window_test_fixture.h"
#include "tests/support/gui_test_app.h"

namespace {

// Collects what the callback saw in the shown window. found stays false if no window appeared,
// which the tests assert first.
struct Seen {
  bool found = false;
  std::string objectName, frameTitle;
  std::map<std::string, std::string> fields;
  bool picture = false;
};

class DepositWindowsExport : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program folder holds the built library and its database. The statements below add the
    // tables and rows the three exports read.
    vx::test::PrepareLibraryFolder(folder_);
    // ZY1 is processed, with notice ZT1 (最低押金 2000), 300 received on the ledger and a 1000 charge
    // in state 记.
    for (const char* sql : {
             "create table setup_sz (ID integer primary key, [类型] text, [项目] text)",
             "create table list_zytz (ID integer primary key, [住院通知号] text, [状态] text, "
             "[门诊号] text, [最低押金] text, [押金警戒金额] text)",
             "create table list_zydj (ID integer primary key, [住院号] text, [状态] text, "
             "[住院通知号] text, [门诊号] text, [科室] text, [病人姓名] text, [病床编号] text, "
             "[病床名称] text)",
             "create table jcb_zy_yj (ID integer primary key, [住院号] text, [收押金金额] real "
             "default 0, [扣费金额] real default 0, [押金余额] text, [结存日期] text, [描述] text, "
             "[机台号] text)",
             "create table jcb_sf_zy (ID integer primary key, [住院号] text, [金额] real, [状态] text)",
             "insert into setup_biaodan ([表单名称],[库],[码头],[年],[月],[日],[流水位数],[流水]) "
             "values ('住院登记','list_zydj','ZY','Y','Y','Y','4','1')",
             "insert into setup_biaodan ([表单名称],[库],[码头],[年],[月],[日],[流水位数],[流水]) "
             "values ('住院通知','list_zytz','ZT','Y','Y','Y','4','1')",
             "insert into setup_biaodan ([表单名称],[库],[码头],[年],[月],[日],[流水位数],[流水]) "
             "values ('押金收取','list_yjsq','YS','2026','03','05','4','1')",
             "insert into setup_biaodan ([表单名称],[库],[码头],[年],[月],[日],[流水位数],[流水]) "
             "values ('押金催费','list_yjcf','YC','2026','03','05','4','1')",
             "insert into setup_sz ([类型],[项目]) values ('科室','外科')",
             "insert into list_zytz ([住院通知号],[状态],[门诊号],[最低押金],[押金警戒金额]) "
             "values ('ZT1','已锁定','MZ1','2000','500')",
             "insert into list_zydj ([住院号],[状态],[住院通知号],[门诊号],[科室],[病人姓名],"
             "[病床编号],[病床名称]) values ('ZY1','已处理','ZT1','MZ1','外科','张三','B12','十二床')",
             "insert into jcb_zy_yj ([住院号],[收押金金额],[扣费金额]) values ('ZY1',300,0)",
             "insert into jcb_sf_zy ([住院号],[金额],[状态]) values ('ZY1',1000,'记')",
         })
      folder_.Exec(sql);
  }

  // Calls the export and reads `fields` of the window it shows.
  Seen Call(const char* exportName, const char* patient, const std::vector<std::string>& fields,
            const std::string& pictureName) {
    Seen seen;
    const int result =
        vx::test::CallExportAndLook(folder_.path(), exportName, "1", patient, [&](QWidget* w) {
          seen.found = true;
          seen.objectName = w->objectName().toStdString();
          seen.frameTitle = vx::test::FrameTitle(w);
          for (const std::string& name : fields) {
            QWidget* c = w->findChild<QWidget*>(QString::fromStdString(name));
            // Line edits give their text and combo boxes their current text. Any other or absent
            // widget gives "<missing>", so the map comparison shows it by name.
            if (auto* edit = qobject_cast<QLineEdit*>(c))
              seen.fields[name] = edit->text().toStdString();
            else if (auto* combo = qobject_cast<QComboBox*>(c))
              seen.fields[name] = combo->currentText().toStdString();
            else
              seen.fields[name] = "<missing>";
          }
          // picture records whether saving the window's image succeeded.
          seen.picture = vx::test::SavePicture(w, folder_.file(pictureName), pictureName);
        });
    // Each export is expected to return 1. The export name is printed on failure.
    EXPECT_EQ(result, 1) << exportName;
    return seen;
  }

  vx::test::TestProgramFolder folder_{"deposit_windows_export"};
};

using Fields = std::map<std::string, std::string>;

TEST_F(DepositWindowsExport, CollectionOpensWithThePresetPatientAndItsProposedAmount) {
  const Seen seen = Call("押金收取", "ZY1", {"住院号", "押金收取号", "当前余额", "预收金额", "应收金额"},
                         "deposit_collection_export.png");
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.objectName, "DepositCollectionWindow");
  EXPECT_EQ(seen.frameTitle, "押金收取");
  // 当前余额 300 is the ledger balance, 预收金额 700 matches the 1000 charge less that 300, and 应收金额 is
  // ZT1's 最低押金 of 2000.
  EXPECT_EQ(seen.fields, (Fields{{"住院号", "ZY1"},
                                 {"押金收取号", "YS2603050001"},
                                 {"当前余额", "300.00"},
                                 {"预收金额", "700.00"},
                                 {"应收金额", "2000.00"}}));
  EXPECT_TRUE(seen.picture);
}

TEST_F(DepositWindowsExport, PrepaidDepositOpensTheSameWindowWithoutAPatient) {
  // 预付押金 is given ZY1 too, yet the window opens with no patient and 0.00 proposed.
  const Seen seen = Call("预付押金", "ZY1", {"住院号", "预收金额"}, "prepaid_deposit_export.png");
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.objectName, "DepositCollectionWindow");
  EXPECT_EQ(seen.fields, (Fields{{"住院号", ""}, {"预收金额", "0.00"}}));
}

TEST_F(DepositWindowsExport, DunningOpensWithThePresetPatientAndTheDemand) {
  const Seen seen = Call("押金催费", "ZY1", {"住院号", "病床编号", "押金总额", "催缴金额"},
                         "deposit_reminder_export.png");
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.objectName, "DepositReminderWindow");
  EXPECT_EQ(seen.frameTitle, "押金催费");
  // 催缴金额 700.00 is the 1000 charge less the 300 received, and B12 is ZY1's registered bed.
  EXPECT_EQ(seen.fields, (Fields{{"住院号", "ZY1"},
                                 {"病床编号", "B12"},
                                 {"押金总额", "300.00"},
                                 {"催缴金额", "700.00"}}));
}

}  // namespace
