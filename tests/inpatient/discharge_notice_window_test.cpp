// The discharge notice window: the registration gate, the charge checks run
// before the lists, the four lists and totals, hold and process with the
// notice's seventeen columns, and the status rule (a locked notice is never
// saved, a processed one is saved again). Runs on the engine chosen by
// VX_TEST_ENGINE.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <cstdlib>

#include "inpatient/charge_checks.h"
#include "inpatient/discharge_notice_window.h"
#include "platform/ui/list_view.h"
#include "tests/inpatient/window_test_fixture.h"
#include "tests/support/gui_test_app.h"

namespace {

using Messages = std::vector<std::string>;
// This is the message expected after every successful hold or process of a notice.
constexpr const char* kSaved = "message:您好，数据处理完毕！谢谢！";
// This refusal is expected for any registration that is not 已处理, including a number with no
// registration at all.
constexpr const char* kGate = "message:您好，此住院号未处理或已锁定！谢谢！";

class DischargeNotice : public vx::test::WindowDatabase {
 protected:
  void SetUp() override {
    WindowDatabase::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    // With the CT prefix, the tests expect new notices to be numbered CT2603050001, then
    // CT2603050002.
    NumberedForm("出院通知", "list_cytz", "CT");
    // Each row gives a form name, its table and its detail table. 住院登记 and 押金收取 have no detail
    // table.
    for (const char* row : {"'住院登记','list_zydj',''", "'电子处方','list_dzcf','list_dzcf_grd'",
                            "'器械领用','list_qxly','list_qxly_grd'",
                            "'器械还回','list_qxhh','list_qxhh_grd'", "'押金收取','list_yjsq',''"})
      Exec(std::string("insert into setup_biaodan ([表单名称],[库],[表]) values (") + row + ")");
    // 治愈 is inserted first and is expected as the default 出院类型 of a new notice.
    Exec("insert into setup_sz ([类型],[项目]) values ('出院类型','治愈')");
    Exec("insert into setup_sz ([类型],[项目]) values ('出院类型','转院')");
    // ZY1 is the only registration with full details. ZY2 is held and ZY3 is locked, so both fail
    // the gate.
    Exec("insert into list_zydj ([住院号],[状态],[门诊号],[病人姓名],[病床编号],[病床名称],[医生])"
         " values ('ZY1','已处理','MZ1','王五','B01','一床','赵医生')");
    Exec("insert into list_zydj ([住院号],[状态]) values ('ZY2','未处理')");
    Exec("insert into list_zydj ([住院号],[状态]) values ('ZY3','已锁定')");
    // The two settled charge lines, 1000 and 234.5, give the 1234.5 shown as 住院费用合计.
    Exec("insert into jcb_sf_zy ([住院号],[收费类型],[收费项目],[金额],[状态]) values "
         "('ZY1','药品','Y01','1000','清')");
    Exec("insert into jcb_sf_zy ([住院号],[收费类型],[收费项目],[金额],[状态]) values "
         "('ZY1','医疗','T01','234.5','清')");
    Exec("insert into list_dzcf ([处方号],[处方日期],[住院号],[状态],[处方医生]) values "
         "('CF1','2026-3-2','ZY1','已处理','赵医生')");
    // Collections of 500 (processed) and 300.25 (held) add up to the 800.25 shown as 押金合计.
    Exec("insert into list_yjsq ([押金收取号],[状态],[住院号],[预收金额]) values "
         "('YS1','已处理','ZY1','500')");
    Exec("insert into list_yjsq ([押金收取号],[状态],[住院号],[预收金额]) values "
         "('YS2','未处理','ZY1','300.25')");
    // Two issues (one not confirmed yet) and one return.
    Exec("insert into list_qxly ([领用单编号],[领用对象],[状态],[领用日期]) values "
         "('LY1','ZY1','已确认','2026-3-1')");
    Exec("insert into list_qxly ([领用单编号],[领用对象],[状态],[领用日期]) values "
         "('LY2','ZY1','未处理','2026-3-2')");
    // Issued quantities are 2 and 1, giving 3.00 borrowed; the one return line gives 1.00
    // returned.
    Exec("insert into list_qxly_grd ([领用单编号],[器械编号],[器械名称],[数量]) values "
         "('LY1','Q1','拐杖','2')");
    Exec("insert into list_qxly_grd ([领用单编号],[器械编号],[器械名称],[数量]) values "
         "('LY2','Q2','轮椅','1')");
    Exec("insert into list_qxhh ([还回单编号],[还回对象],[状态],[还回日期]) values "
         "('HH1','ZY1','已确认','2026-3-4')");
    Exec("insert into list_qxhh_grd ([还回单编号],[器械编号],[器械名称],[数量]) values "
         "('HH1','Q1','拐杖','1')");
    InstallWindowStubs();
    RecordPrints();
    // Stands in for the settlement window. It records "form|patient", marks all of the patient's
    // charges 清, resets documentStored and returns 1, so the lookup then finds everything settled.
    vx::SetPatientWindowOpener([this](const std::string& form, const std::string& patient) {
      opened_.push_back(form + "|" + patient);
      // The settlement settles the open line.
      Exec("update jcb_sf_zy set [状态]='清' where [住院号]='" + patient + "'");
      vx::Globals().documentStored = 0;
      return 1;
    });
  }
  void TearDown() override {
    // Clearing the opener keeps the lambda, which captures this fixture, from being called after
    // the fixture is gone.
    vx::SetPatientWindowOpener(nullptr);
    WindowDatabase::TearDown();
  }

  std::string Row(const std::string& number, const std::string& column) {
    return Value("select * from list_cytz where [出院通知号]='" + number + "'", column);
  }
  std::string Count() { return Value("select count(*) as n from list_cytz", "n"); }
  // Finds the named ListView in the window and returns its row count.
  int Rows(vx::DischargeNoticeWindow& w, const char* list) {
    return vx::FindComponentAs<vx::ListView>(w.window(), list)->rowCount();
  }

  std::vector<std::string> opened_;
};

TEST_F(DischargeNotice, LookupFillsTheReviewThenHoldAndProcessStoreTheNotice) {
  vx::DischargeNoticeWindow w;
  ASSERT_TRUE(w.create());
  EXPECT_EQ(w.fieldText("出院通知号"), "CT2603050001");
  EXPECT_EQ(w.fieldText("状态框"), "未处理");
  EXPECT_EQ(w.fieldText("出院类型"), "治愈");
  EXPECT_EQ(w.fieldText("押金合计"), "0.00");

  w.lookUpPatient("ZY1");
  EXPECT_TRUE(TakeMessages().empty());  // everything settled: no check asks
  EXPECT_EQ(w.fieldText("门诊号"), "MZ1");
  EXPECT_EQ(w.fieldText("病人姓名"), "王五");
  EXPECT_EQ(w.fieldText("病床编号"), "B01");
  EXPECT_EQ(w.fieldText("病床名称"), "一床");
  EXPECT_EQ(w.fieldText("医生"), "赵医生");
  EXPECT_EQ(w.fieldText("住院费用合计"), "1234.5");  // plain number text
  EXPECT_EQ(w.fieldText("押金合计"), "800.25");      // every collection, whatever its state
  EXPECT_EQ(w.fieldText("器械已借总数"), "3.00");    // the unconfirmed issue counted ...
  EXPECT_EQ(Rows(w, "领用框"), 1);                   // ... but not listed
  EXPECT_EQ(w.fieldText("器械已还总数"), "1.00");
  EXPECT_EQ(Rows(w, "器械框"), 1);
  // Both settled charge lines are listed.
  EXPECT_EQ(Rows(w, "收费项目框"), 2);
  EXPECT_EQ(Rows(w, "处方框"), 1);
  if (const char* dir = std::getenv("VX_SCREENSHOT_DIR"))
    w.window()->grab().save(QString::fromUtf8(dir) + QStringLiteral("/discharge_notice_window.png"));

  w.setFieldText("出院类型", "转院");
  w.setFieldText("通知人", "钱护士");
  w.setFieldText("医嘱", "按时复诊");
  // 按钮4 holds the notice. It is stored 未处理, with the totals and the review fields as shown in the
  // window.
  Click(w, "按钮4");
  EXPECT_EQ(TakeMessages(), Messages{kSaved});
  const std::string n = "CT2603050001";
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"状态", "未处理"},         {"通知日期", "2026-3-5"},   {"住院号", "ZY1"},
      {"门诊号", "MZ1"},          {"出院类型", "转院"},       {"病人姓名", "王五"},
      {"病床编号", "B01"},        {"病床名称", "一床"},       {"医生", "赵医生"},
      {"通知人", "钱护士"},       {"医嘱", "按时复诊"},       {"备注", ""},
      {"住院费用合计", "1234.5"}, {"押金合计", "800.25"},     {"器械已借总数", "3.00"},
      {"器械已还总数", "1.00"}};
  for (const auto& [column, value] : expected) EXPECT_EQ(Row(n, column), value) << column;
  Click(w, "按钮6");
  EXPECT_EQ(printed_, std::vector<std::string>{"出院通知|" + n});

  // Processing the held notice updates it and starts a new one.
  w.setFieldText("备注", "家属陪同");
  // Processing the held notice updates its row, so list_cytz still has one notice.
  Click(w, "按钮5");
  EXPECT_EQ(TakeMessages(), Messages{kSaved});
  EXPECT_EQ(Count(), "1");
  EXPECT_EQ(Row(n, "状态"), "已处理");
  EXPECT_EQ(Row(n, "备注"), "家属陪同");
  EXPECT_EQ(w.fieldText("住院号"), "");
  EXPECT_EQ(w.fieldText("出院通知号"), "CT2603050002");
  EXPECT_EQ(Rows(w, "收费项目框"), 0);
  Click(w, "按钮6");
  // This refusal's wording differs from the deposit windows' message, so the text is matched
  // exactly.
  EXPECT_EQ(TakeMessages(), Messages{"message:您好，此业务未处理或保存，不能打印！谢谢！"});
}

TEST_F(DischargeNotice, OnlyAProcessedRegistrationIsAdmitted) {
  vx::DischargeNoticeWindow w;
  ASSERT_TRUE(w.create());
  // ZY2 is held, ZY3 is locked and ZY9 does not exist. All three get the same refusal, and the
  // fields are cleared.
  for (const char* patient : {"ZY2", "ZY3", "ZY9"}) {
    w.lookUpPatient(patient);
    EXPECT_EQ(TakeMessages(), Messages{kGate}) << patient;
    EXPECT_EQ(w.fieldText("住院号"), "") << patient;
    EXPECT_EQ(w.fieldText("病人姓名"), "") << patient;
  }
  // An empty number shows nothing and opens no settlement.
  w.lookUpPatient("");
  EXPECT_TRUE(TakeMessages().empty());
  EXPECT_TRUE(opened_.empty());
}

TEST_F(DischargeNotice, AnUnsettledPatientIsOfferedTheSettlementBeforeTheListsAreFilled) {
  Exec("insert into jcb_sf_zy ([住院号],[收费类型],[收费项目],[金额],[状态]) values "
       "('ZY1','医疗','T02','65.5','结')");
  vx::DischargeNoticeWindow w;
  ASSERT_TRUE(w.create());
  w.lookUpPatient("ZY1");
  const Messages asked = TakeMessages();
  ASSERT_EQ(asked.size(), 1u);
  // The total 1300 includes the 65.5 line in state 结, against 1234.5 settled, so the settlement is
  // offered before the lists are filled.
  EXPECT_EQ(asked[0], "confirm:住院号：ZY1\r\n住院费用总额：1300\r\n费用结清总额：1234.5"
                      "\r\n未完成住院费用结帐！是否立即进行结帐处理？");
  // The stub settles every line, so the lists that follow show 3 charge lines and a total of 1300.
  EXPECT_EQ(opened_, std::vector<std::string>{"住院费用结帐|ZY1"});
  EXPECT_EQ(w.fieldText("住院费用合计"), "1300");
  EXPECT_EQ(Rows(w, "收费项目框"), 3);
}

TEST_F(DischargeNotice, ALockedNoticeIsNeverSavedAndAProcessedOneIsSavedAgain) {
  Exec("insert into list_cytz ([出院通知号],[状态],[住院号],[出院类型],[通知人]) values "
       "('CT0008','已处理','ZY1','转院','钱护士')");
  Exec("insert into list_cytz ([出院通知号],[状态],[住院号],[出院类型]) values "
       "('CT0009','已锁定','ZY1','治愈')");
  vx::DischargeNoticeWindow w;
  ASSERT_TRUE(w.create());

  pick_ = Row("CT0009", "ID") + "|CT0009|";
  Click(w, "按钮3");
  EXPECT_EQ(w.fieldText("状态框"), "已锁定");
  EXPECT_EQ(w.fieldText("住院费用合计"), "1234.5");  // current figures, not the stored ones
  // Hold and process are both refused for a 已锁定 notice.
  for (const char* button : {"按钮4", "按钮5"}) {
    Click(w, button);
    EXPECT_EQ(TakeMessages(), Messages{"message:您好，此业务已锁定，不能重复处理！谢谢！"})
        << button;
  }
  EXPECT_EQ(w.fieldText("出院通知号"), "CT2603050001");  // 处理 reset the window
  EXPECT_EQ(Row("CT0009", "状态"), "已锁定");
  // The locked notice's stored columns stay as inserted. 住院费用合计 was never written.
  EXPECT_EQ(Row("CT0009", "住院费用合计"), "");

  pick_ = Row("CT0008", "ID") + "|CT0008|";
  Click(w, "按钮3");
  EXPECT_EQ(w.fieldText("出院类型"), "转院");
  EXPECT_EQ(w.fieldText("通知人"), "钱护士");
  w.setFieldText("住院号", "");
  // A refused process keeps the opened notice in the window instead of resetting it.
  Click(w, "按钮5");  // refused, and the notice stays in the window
  EXPECT_EQ(TakeMessages(), Messages{"message:您好，住院号不能为空，请核对！谢谢！"});
  EXPECT_EQ(w.fieldText("出院通知号"), "CT0008");
  w.setFieldText("住院号", "ZY1");
  w.setFieldText("通知人", "孙护士");
  Click(w, "按钮5");
  EXPECT_EQ(TakeMessages(), Messages{kSaved});
  // Saving the processed notice again updates its row, writing the new 通知人 and the current 1234.5
  // total. Count stays 2.
  EXPECT_EQ(Row("CT0008", "状态"), "已处理");
  EXPECT_EQ(Row("CT0008", "通知人"), "孙护士");
  EXPECT_EQ(Row("CT0008", "住院费用合计"), "1234.5");
  EXPECT_EQ(w.fieldText("出院通知号"), "CT2603050001");
  EXPECT_EQ(Count(), "2");
}

TEST_F(DischargeNotice, AProcessedNoticeThatCannotBeSavedAgainStaysInTheWindow) {
  Exec("insert into list_cytz ([出院通知号],[状态],[住院号],[通知人]) values "
       "('CT0008','已处理','ZY1','钱护士')");
  vx::DischargeNoticeWindow w;
  ASSERT_TRUE(w.create());
  pick_ = Row("CT0008", "ID") + "|CT0008|";
  Click(w, "按钮3");
  TakeMessages();
  w.setFieldText("医嘱", "出院后一周复查");
  // Pointing the form at a table that does not exist makes the update of the stored notice fail.
  Exec("update setup_biaodan set [库]='list_missing' where [表单名称]='出院通知'");
  Click(w, "按钮5");
  const Messages shown = TakeMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].rfind("error:", 0), 0u) << shown[0];
  // After the failure the window keeps the notice, the typed 医嘱 and documentStored at 1.
  EXPECT_EQ(w.fieldText("出院通知号"), "CT0008");
  EXPECT_EQ(w.fieldText("医嘱"), "出院后一周复查");
  EXPECT_EQ(vx::Globals().documentStored, 1);
}

TEST_F(DischargeNotice, NumberAndPatientAreTheOnlyRequiredFields) {
  vx::DischargeNoticeWindow w;
  ASSERT_TRUE(w.create());
  // A new window already has a notice number, so the first required check to fail is 住院号.
  Click(w, "按钮5");
  EXPECT_EQ(TakeMessages(), Messages{"message:您好，住院号不能为空，请核对！谢谢！"});
  // With the number cleared, hold is refused on 出院通知号 first, and nothing is written.
  w.setFieldText("出院通知号", "");
  Click(w, "按钮4");
  EXPECT_EQ(TakeMessages(), Messages{"message:您好，出院通知号不能为空，请核对！谢谢！"});
  EXPECT_EQ(Count(), "0");
  // 按钮2 starts a new document and restores a number, so only the patient is left to supply.
  Click(w, "按钮2");
  w.lookUpPatient("ZY1");
  Click(w, "按钮5");  // no 通知人, no bed test
  EXPECT_EQ(TakeMessages(), Messages{kSaved});
  EXPECT_EQ(Row("CT2603050001", "状态"), "已处理");
}

}  // namespace
