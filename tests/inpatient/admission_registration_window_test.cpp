// The inpatient registration window: its two lookups (outpatient
// registration, notice) with their refusals and the registration they find
// already written, the deposit list in date order, the eleven columns, and
// processing: the notice locked and the bed occupied once, only after the
// registration was written. Runs on the engine chosen by VX_TEST_ENGINE.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <cstdlib>
#include <filesystem>
#include <QDialog>
#include <QWidget>
#include <algorithm>

#include "inpatient/admission_registration_window.h"
#include "platform/ui/list_view.h"
#include "shared/write_action.h"
#include "tests/inpatient/window_test_fixture.h"
#include "tests/support/gui_test_app.h"

namespace {

using Messages = std::vector<std::string>;

constexpr const char* kDone = "message:您好，数据处理完毕！谢谢！";
constexpr const char* kFirst = "ZY2603050001";

class AdmissionRegistration : public vx::test::WindowDatabase {
 protected:
  void SetUp() override {
    WindowDatabase::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    NumberedForm("住院登记", "list_zydj", "ZY");
    Exec("insert into setup_biaodan ([表单名称],[库]) values ('住院通知','list_zytz')");
    Exec("insert into setup_biaodan ([表单名称],[库]) values ('挂号','list_gh')");
    Exec("insert into setup_biaodan ([表单名称],[库]) values ('押金收取','list_yjsq')");
    Exec("insert into system_dx ([对象名称],[数据表]) values ('病床','dx_bc')");
    Exec("insert into setup_sz ([类型],[项目]) values ('科室','内科')");
    Exec("insert into setup_sz ([类型],[项目]) values ('科室','外科')");
    for (const char* bed : {"('B1','一床','空置状态')", "('B2','二床','使用状态')"})
      Exec(std::string("insert into dx_bc ([病床编号],[病床名称],[状态]) values ") + bed);
    // MZ1: processed with a processed notice; MZ2: held; MZ3: processed
    // without a notice; MZ4: processed, its notice already used (locked).
    for (const char* gh : {"('MZ1','已处理')", "('MZ2','未处理')", "('MZ3','已处理')",
                           "('MZ4','已处理')", "('MZ5','已处理')"})
      Exec(std::string("insert into list_gh ([门诊号],[状态]) values ") + gh);
    for (const char* zt : {"('ZT1','MZ1','已处理','李四','赵医生','外科')",
                           "('ZT4','MZ4','已锁定','王五','钱医生','内科')",
                           "('ZT5','MZ5','已处理','周六','孙医生','儿科')"})
      Exec(std::string("insert into list_zytz ([住院通知号],[门诊号],[状态],[病人姓名],[医生],"
                       "[科室]) values ") + zt);
    InstallWindowStubs();
    RecordPrints();
  }
  std::string Registration(const std::string& number, const std::string& column) {
    return Value("select * from list_zydj where [住院号]='" + number + "'", column);
  }
  std::string Notice(const std::string& number) {
    return Value("select * from list_zytz where [住院通知号]='" + number + "'", "状态");
  }
  std::string Bed(const std::string& bed) {
    return Value("select * from dx_bc where [病床编号]='" + bed + "'", "状态");
  }
  std::string Id(const std::string& table, const std::string& condition) {
    return Value("select * from " + table + " where " + condition, "ID");
  }
  std::string Count() { return Value("select count(*) as n from list_zydj", "n"); }
  // Picks the notice ZT1 (the lookup of 按钮7).
  void PickNotice(vx::AdmissionRegistrationWindow& w, const std::string& number) {
    pick_ = Id("list_zytz", "[住院通知号]='" + number + "'") + "|" + number + "|";
    Click(w, "按钮7");
  }
  std::vector<std::string> DepositDates(vx::AdmissionRegistrationWindow& w) {
    std::vector<std::string> dates;
    auto* list = vx::FindComponentAs<vx::ListView>(w.window(), "框1");
    const int column = list->columnByTitle("收取日期");
    for (int r = 0; r < list->rowCount(); ++r) dates.push_back(list->trueValue(r, column));
    return dates;
  }

};

TEST_F(AdmissionRegistration, NoticeLookupHoldThenProcessLocksTheNoticeAndOccupiesTheBed) {
  vx::AdmissionRegistrationWindow w;
  ASSERT_TRUE(w.create());
  EXPECT_EQ(w.fieldText("住院号"), kFirst);
  EXPECT_EQ(w.fieldText("状态框"), "未处理");
  EXPECT_EQ(w.fieldText("科室"), "内科");
  if (const char* dir = std::getenv("VX_SCREENSHOT_DIR"))
    w.window()->grab().save(QString::fromUtf8(dir) +
                            QStringLiteral("/admission_registration_window.png"));

  PickNotice(w, "ZT1");
  EXPECT_EQ(picked_.back(), "住院通知");
  EXPECT_TRUE(TakeMessages().empty());
  EXPECT_EQ(w.fieldText("门诊号"), "MZ1");
  EXPECT_EQ(w.fieldText("病人姓名"), "李四");
  EXPECT_EQ(w.fieldText("科室"), "外科");
  EXPECT_EQ(w.fieldText("门诊医生"), "赵医生");

  // No bed: refused after the busy window; holding keeps the document.
  Click(w, "按钮4");
  EXPECT_EQ(TakeMessages(), Messages{"message:您好，病床编号不能为空，请重新核对！谢谢！"});
  EXPECT_EQ(w.fieldText("门诊号"), "MZ1");
  EXPECT_EQ(Count(), "0");

  w.setFieldText("病床编号", "B1");
  w.setFieldText("病床名称", "一床");
  w.setFieldText("医生", "吴医生");
  Click(w, "按钮4");
  EXPECT_EQ(TakeMessages(), Messages{kDone});
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"状态", "未处理"},  {"入院日期", "2026-3-5"}, {"门诊号", "MZ1"},
      {"科室", "外科"},    {"病人姓名", "李四"},     {"病床编号", "B1"},
      {"病床名称", "一床"}, {"医生", "吴医生"},      {"住院通知号", "ZT1"},
      {"门诊医生", "赵医生"}};
  for (const auto& [column, value] : expected)
    EXPECT_EQ(Registration(kFirst, column), value) << column;
  // Holding reserves nothing.
  EXPECT_EQ(Notice("ZT1"), "已处理");
  EXPECT_EQ(Bed("B1"), "空置状态");
  Click(w, "按钮6");
  EXPECT_EQ(printed_, std::vector<std::string>{std::string("住院登记|") + kFirst});

  Click(w, "按钮5");
  EXPECT_EQ(TakeMessages(), Messages{kDone});
  EXPECT_EQ(Count(), "1");
  EXPECT_EQ(Registration(kFirst, "状态"), "已处理");
  EXPECT_EQ(Notice("ZT1"), "已锁定");
  EXPECT_EQ(Bed("B1"), "使用状态");
  // Reset to a new document: the next number is previewed, printing refused.
  EXPECT_EQ(w.fieldText("住院号"), "ZY2603050002");
  EXPECT_EQ(w.fieldText("门诊号"), "");
  Click(w, "按钮6");
  EXPECT_EQ(TakeMessages(),
            Messages{"message:您好，此住院业务未保存或未处理！不能打印，谢谢！"});

  // The notice is used now: both lookups refuse it.
  PickNotice(w, "ZT1");
  EXPECT_EQ(TakeMessages(), Messages{"message:您好，此住院通知单未处理或已锁定！谢谢！"});
  EXPECT_EQ(w.fieldText("住院通知号"), "");
}

TEST_F(AdmissionRegistration, OutpatientLookupRefusesUnprocessedRegistrationsAndNotices) {
  vx::AdmissionRegistrationWindow w;
  ASSERT_TRUE(w.create());
  const struct {
    const char* outpatient;
    const char* message;
  } cases[] = {
      {"MZ2", "message:您好，此门诊挂号单未处理或已锁定！谢谢！"},
      {"MZ3", "message:您好，此门诊挂号单所关联住院通知单未处理或已锁定！谢谢！"},
      {"MZ4", "message:您好，此门诊挂号单所关联住院通知单未处理或已锁定！谢谢！"},
  };
  for (const auto& c : cases) {
    w.setFieldText("病人姓名", "kept");
    pick_ = Id("list_gh", std::string("[门诊号]='") + c.outpatient + "'") + "|" + c.outpatient + "|";
    Click(w, "按钮8");
    EXPECT_EQ(picked_.back(), "挂号");
    EXPECT_EQ(TakeMessages(), Messages{c.message}) << c.outpatient;
    EXPECT_EQ(w.fieldText("门诊号"), "") << c.outpatient;
    EXPECT_EQ(w.fieldText("病人姓名"), "kept") << c.outpatient;
  }

  pick_ = Id("list_gh", "[门诊号]='MZ1'") + "|MZ1|";
  Click(w, "按钮8");
  EXPECT_TRUE(TakeMessages().empty());
  EXPECT_EQ(w.fieldText("住院通知号"), "ZT1");
  EXPECT_EQ(w.fieldText("病人姓名"), "李四");
  EXPECT_EQ(w.fieldText("门诊医生"), "赵医生");
  EXPECT_EQ(w.fieldText("科室"), "外科");
  EXPECT_EQ(vx::Globals().documentStored, 0);

  // Nothing chosen: the window stays.
  pick_ = "0|||";
  Click(w, "按钮8");
  EXPECT_EQ(w.fieldText("门诊号"), "MZ1");
}

TEST_F(AdmissionRegistration, HeldRegistrationIsFoundWithItsDepositsInDateOrderAndProcessed) {
  Exec("insert into list_zydj ([住院号],[状态],[入院日期],[门诊号],[科室],[病人姓名],[病床编号],"
       "[病床名称],[医生],[住院通知号],[门诊医生]) values ('ZY0007','未处理','2026-2-27','MZ1',"
       "'外科','李四','B1','一床','吴医生','ZT1','赵医生')");
  // Texts without leading zeros: "2026-12-1" < "2026-3-10" < "2026-3-9" as texts.
  for (const char* yj : {"('YJ1','ZY0007','已处理','2026-3-10','100')",
                         "('YJ2','ZY0007','已处理','2026-12-1','300')",
                         "('YJ3','ZY0007','未处理','2026-1-1','50')",
                         "('YJ4','ZY0007','已处理','2026-3-9','200')",
                         "('YJ5','ZY0008','已处理','2026-3-1','70')"})
    Exec(std::string("insert into list_yjsq ([押金收取号],[住院号],[状态],[收取日期],[预收金额]) "
                     "values ") + yj);
  vx::AdmissionRegistrationWindow w;
  ASSERT_TRUE(w.create());
  pick_ = Id("list_gh", "[门诊号]='MZ1'") + "|MZ1|";
  Click(w, "按钮8");
  EXPECT_EQ(TakeMessages(), Messages{"message:您好，此门诊挂号单已有住院登记！谢谢！"});
  EXPECT_EQ(vx::Globals().documentStored, 1);
  EXPECT_EQ(w.fieldText("住院号"), "ZY0007");
  EXPECT_EQ(w.fieldText("病床编号"), "B1");
  EXPECT_EQ(w.fieldText("医生"), "吴医生");
  EXPECT_EQ(DepositDates(w), (std::vector<std::string>{"2026-3-9", "2026-3-10", "2026-12-1"}));

  // A fresh notice looked up now starts a new registration instead of
  // writing this patient's one over.
  PickNotice(w, "ZT5");
  EXPECT_TRUE(TakeMessages().empty());
  EXPECT_EQ(vx::Globals().documentStored, 0);
  EXPECT_EQ(w.fieldText("住院号"), kFirst);
  EXPECT_EQ(w.fieldText("门诊号"), "MZ5");
  EXPECT_EQ(w.fieldText("住院通知号"), "ZT5");
  EXPECT_EQ(w.fieldText("病人姓名"), "周六");
  EXPECT_EQ(w.fieldText("病床编号"), "");
  EXPECT_TRUE(DepositDates(w).empty());

  // Back to the held one by the notice: processed by update, no second row.
  PickNotice(w, "ZT1");
  EXPECT_EQ(TakeMessages(), Messages{"message:您好，此住院通知单已有住院登记！谢谢！"});
  EXPECT_EQ(w.fieldText("住院号"), "ZY0007");
  Click(w, "按钮5");
  EXPECT_EQ(TakeMessages(), Messages{kDone});
  EXPECT_EQ(Count(), "1");
  EXPECT_EQ(Registration("ZY0007", "状态"), "已处理");
  EXPECT_EQ(Registration("ZY0007", "入院日期"), "2026-2-27");
  EXPECT_EQ(Notice("ZT1"), "已锁定");
  EXPECT_EQ(Bed("B1"), "使用状态");
}

TEST_F(AdmissionRegistration, SideEffectsRunOnceAndOnlyAfterTheRegistrationWasWritten) {
  Exec("insert into list_zydj ([住院号],[状态],[门诊号],[病床编号],[住院通知号]) values "
       "('ZY0007','已处理','MZ1','B1','ZT1')");
  Exec("insert into list_zydj ([住院号],[状态],[门诊号],[病床编号],[住院通知号]) values "
       "('ZY0008','未处理','MZ5','B1','ZT5')");
  vx::AdmissionRegistrationWindow w;
  ASSERT_TRUE(w.create());

  // Shown as processed: refused (no comma before 不能), then reset.
  pick_ = Id("list_zydj", "[住院号]='ZY0007'") + "|ZY0007|";
  Click(w, "按钮3");
  EXPECT_EQ(w.fieldText("状态框"), "已处理");
  Click(w, "按钮5");
  EXPECT_EQ(TakeMessages(), Messages{"message:您好，此住院登记业务已处理不能重复处理！谢谢！"});
  EXPECT_EQ(w.fieldText("住院号"), kFirst);

  // Shown as held but processed meanwhile elsewhere: not written again and
  // the notice and the bed are left alone.
  pick_ = Id("list_zydj", "[住院号]='ZY0008'") + "|ZY0008|";
  Click(w, "按钮3");
  Exec("update list_zydj set [状态]='已处理' where [住院号]='ZY0008'");
  Click(w, "按钮5");
  EXPECT_EQ(TakeMessages(), Messages{"message:您好，此住院登记业务已处理不能重复处理！谢谢！"});
  EXPECT_EQ(Notice("ZT5"), "已处理");
  EXPECT_EQ(Bed("B1"), "空置状态");

  // A registration that cannot be written (its table is gone from the form's
  // row) locks no notice and occupies no bed.
  PickNotice(w, "ZT5");
  TakeMessages();
  Exec("update list_zydj set [住院通知号]='' where [住院号]='ZY0008'");
  PickNotice(w, "ZT5");
  EXPECT_TRUE(TakeMessages().empty());
  w.setFieldText("病床编号", "B1");
  Exec("update setup_biaodan set [库]='list_gone' where [表单名称]='住院登记'");
  Click(w, "按钮5");
  const Messages shown = TakeMessages();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front().rfind("error:", 0), 0u) << shown.front();
  EXPECT_EQ(std::count(shown.begin(), shown.end(), kDone), 0);
  EXPECT_EQ(Notice("ZT5"), "已处理");
  EXPECT_EQ(Bed("B1"), "空置状态");
}

// Processing takes the bed only while it is vacant: a bed another
// workstation gave to another patient after it was picked is named, nothing
// is stored and the window keeps the registration. A registration saved
// again with the bed it has held since it was processed (locked, or locked
// and held again) keeps that bed; one locked while only held never had it.
TEST_F(AdmissionRegistration, ProcessingTakesOnlyAVacantBedOrTheOneItAlreadyHolds) {
  const struct {
    const char* name;
    const char* stored;  // 状态 of the stored registration ("": a new one)
    const char* remark;  // its 备注 (the state a lock kept)
    bool takenMeanwhile;
  } cases[] = {
      {"a new registration", "", "", true},
      {"a held registration", "未处理", "", true},
      {"locked while held", "已锁定", "未处理", true},
      {"locked after processing", "已锁定", "已处理", false},
      {"held again after a lock", "未处理", "已处理", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Exec("delete from list_zydj");
    Exec("update list_zytz set [状态]='已处理' where [住院通知号]='ZT1'");
    Exec(std::string("update dx_bc set [状态]='") + (c.takenMeanwhile ? "空置状态" : "使用状态") +
         "' where [病床编号]='B1'");
    FreeNumberLocks();
    vx::AdmissionRegistrationWindow w;
    ASSERT_TRUE(w.create());
    if (*c.stored) {
      Exec(std::string("insert into list_zydj ([住院号],[状态],[备注],[门诊号],[病床编号],"
                       "[病床名称],[住院通知号]) values ('ZY0007','") +
           c.stored + "','" + c.remark + "','MZ1','B1','一床','ZT1')");
      pick_ = Id("list_zydj", "[住院号]='ZY0007'") + "|ZY0007|";
      Click(w, "按钮3");
    } else {
      PickNotice(w, "ZT1");
      w.setFieldText("病床编号", "B1");
      w.setFieldText("病床名称", "一床");
    }
    TakeMessages();
    const std::string number = w.fieldText("住院号");
    if (c.takenMeanwhile)
      vx::SetWriteActionHook([&](vx::DatabaseRef&) {
        Exec("update dx_bc set [状态]='使用状态' where [病床编号]='B1'");
      });
    Click(w, "按钮5");
    vx::SetWriteActionHook(nullptr);
    EXPECT_EQ(Bed("B1"), "使用状态");
    if (!c.takenMeanwhile) {
      EXPECT_EQ(TakeMessages(), Messages{kDone});
      EXPECT_EQ(Registration(number, "状态"), "已处理");
      EXPECT_EQ(Notice("ZT1"), "已锁定");
      continue;
    }
    EXPECT_EQ(TakeMessages(), Messages{"message:您好，病床一床（B1）已在其他工作站占用，"
                                       "请重新选择病床！谢谢！"});
    EXPECT_EQ(Count(), *c.stored ? "1" : "0");
    EXPECT_EQ(Registration(number, "状态"), *c.stored ? c.stored : "<none>");
    EXPECT_EQ(Notice("ZT1"), "已处理");
    EXPECT_EQ(w.fieldText("住院号"), number);
    EXPECT_EQ(w.fieldText("门诊号"), "MZ1");
    EXPECT_EQ(w.fieldText("病床编号"), "B1");
  }
}

TEST_F(AdmissionRegistration, BothExportsOpenTheWindowThroughTheBuiltLibrary) {
  std::filesystem::copy_file(std::string(std::getenv("VX_BIN_DIR")) + "/Vextodll.so",
                             folder_.file("Vextodll.so"));
  for (const char* exportName : {"住院登记", "入院登记"}) {
    int result = 0;
    const vx::test::SeenWindow seen = vx::test::OpenThroughExport(
        folder_.path(), exportName, "住院号", "admission_registration_window.png", &result);
    EXPECT_EQ(result, 1) << exportName;  // a window was shown and has been closed
    ASSERT_TRUE(seen.found) << exportName;
    EXPECT_EQ(seen.objectName, "AdmissionRegistrationWindow");
    EXPECT_EQ(seen.frameTitle, "住院登记");
    EXPECT_EQ(seen.size, QSize(800, 504));
    // The library keeps its own clock: today's number, previewed, not claimed.
    EXPECT_EQ(seen.number.size(), 12u) << seen.number;
    EXPECT_EQ(seen.number.rfind("ZY", 0), 0u) << seen.number;
    EXPECT_EQ(seen.number.substr(8), "0001") << seen.number;
    EXPECT_EQ(seen.status, "未处理");
    EXPECT_EQ(seen.focus, "门诊号");  // the keyboard in the first field a user fills
    EXPECT_EQ(seen.columns,
              (std::vector<std::string>{"*", "预收金额", "收取日期", "押金收取号", "状态"}));
  }
  EXPECT_EQ(Value("select * from setup_biaodan where [表单名称]='住院登记'", "流水"), "1");
}

}  // namespace
