// The deposit refund window: the lookup of a discharged patient (preset,
// Enter, the registration picker, the discharge notice picker), the refund
// document and its one deduction from the deposit ledger, the refusals, and a
// 住院号 changed after the lookup. Runs on the engine chosen by
// VX_TEST_ENGINE.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <algorithm>
#include <cstdlib>

#include "inpatient/deposit_ledger.h"
#include "inpatient/deposit_refund_window.h"
#include "shared/number_text.h"
#include "tests/inpatient/window_test_fixture.h"
#include "tests/support/answer_matchers.h"
#include "tests/support/gui_test_app.h"

namespace {

using Messages = std::vector<std::string>;

// Tests compare the whole list of shown messages, so a successful hold or process must show
// exactly this message and nothing else.
constexpr const char* kDone = "message:您好，数据处理完毕！谢谢！";
// This is the refusal expected when the looked-up registration's 状态 is not 已处理. ZY2 is 已锁定, so it
// gets this message.
constexpr const char* kGate = "message:您好，此住院号未处理或已锁定！谢谢！";
// This is expected when hold or process runs while 出院通知号 is blank. That happens after looking up
// ZY3, whose only notice CY3 is still 未处理.
constexpr const char* kNoNotice = "message:您好，出院通知号不能为空，请重新核对！谢谢！";

// The fixture adds to the base window database the numbered refund form, three registrations with
// their notices, and ledger postings for ZY1 and ZY2.
class DepositRefund : public vx::test::WindowDatabase {
 protected:
  void SetUp() override {
    WindowDatabase::SetUp();
    // Stopping here keeps the inserts and the ASSERTs on postings from running against a database
    // the base setup failed to build or skipped.
    if (HasFatalFailure() || IsSkipped()) return;
    // With the TF prefix, the tests expect the first refund document to be TF2603050001 and the
    // one after it TF2603050002.
    NumberedForm("押金退费", "list_yjtf", "TF");
    Exec("insert into setup_biaodan ([表单名称],[库]) values ('住院登记','list_zydj')");
    Exec("insert into setup_biaodan ([表单名称],[库]) values ('出院通知','list_cytz')");
    Exec("insert into setup_sz ([类型],[项目]) values ('科室','内科')");
    Exec("insert into setup_sz ([类型],[项目]) values ('科室','外科')");
    // ZY1 is processed in 外科, ZY2 is locked in 儿科 (not in the setup_sz department list), and ZY3
    // is processed in 内科.
    Exec("insert into list_zydj ([住院号],[状态],[科室],[病人姓名]) values "
         "('ZY1','已处理','外科','张三')");
    Exec("insert into list_zydj ([住院号],[状态],[科室],[病人姓名]) values "
         "('ZY2','已锁定','儿科','李四')");
    Exec("insert into list_zydj ([住院号],[状态],[科室],[病人姓名]) values "
         "('ZY3','已处理','内科','王五')");
    // The discharge registration has locked ZY1's notice; ZY3's is only held.
    Exec("insert into list_cytz ([出院通知号],[状态],[住院号],[病人姓名]) values "
         "('CY1','已锁定','ZY1','张三')");
    // CY2 is processed but belongs to the locked ZY2, so only the notice picker can reach that
    // patient.
    Exec("insert into list_cytz ([出院通知号],[状态],[住院号],[病人姓名]) values "
         "('CY2','已处理','ZY2','李四')");
    Exec("insert into list_cytz ([出院通知号],[状态],[住院号],[病人姓名]) values "
         "('CY3','未处理','ZY3','王五')");
    // This is the posting time. The refund itself is expected to be dated 2026-3-5, so the two
    // dates are independent.
    const vx::DateTime day{2026, 3, 1, 9, 0, 0};
    // Each posting is expected to return 1. The balances the tests read show the amounts in
    // hundredths: 50000 becomes 500.00, and ZY2's 20000 minus 4950 becomes 150.50.
    ASSERT_EQ(vx::PostDepositLedger(db_, "ZY1", vx::kDepositReceipt, 50000, day, "预收押金 - S1"), 1);
    ASSERT_EQ(vx::PostDepositLedger(db_, "ZY2", vx::kDepositReceipt, 20000, day, "预收押金 - S2"), 1);
    ASSERT_EQ(vx::PostDepositLedger(db_, "ZY2", vx::kDepositDeduction, 4950, day, "住院结帐 - J1"),
              1);
    InstallWindowStubs();
    RecordPrints();
  }
  // Reads one column of the refund document whose 押金退费号 equals the given number.
  std::string Refund(const std::string& number, const std::string& column) {
    return Value("select * from list_yjtf where [押金退费号]='" + number + "'", column);
  }
  std::string Count(const std::string& from) {
    return Value("select count(*) as n from " + from, "n");
  }
  // Formats the ledger balance with two decimals, the same text the window shows. Reached is
  // applied to the result of DepositBalance first.
  std::string Balance(const std::string& patient) {
    return vx::FormatFixed(vx::test::Reached(vx::DepositBalance(db_, patient)), 2);
  }

};

TEST_F(DepositRefund, PresetPatientIsLookedUpAndThePaidAmountIsDeductedOnce) {
  // Setting the preset before create makes create look up ZY1 by itself, and that lookup must show
  // no message.
  vx::Globals().presetPatientNumber = "ZY1";
  vx::DepositRefundWindow w;
  ASSERT_TRUE(w.create());
  EXPECT_TRUE(TakeMessages().empty());
  // 押金余额 and 应退金额 both come from the single 50000 receipt. 实退金额 starts at 0.00 and is the amount
  // actually refunded.
  const std::vector<std::pair<std::string, std::string>> shown = {
      {"押金退费号", "TF2603050001"}, {"状态", "未处理"},   {"住院号", "ZY1"},
      {"出院通知号", "CY1"},          {"病人姓名", "张三"}, {"科室", "外科"},
      {"经办人", "tester"},           {"押金余额", "500.00"}, {"应退金额", "500.00"},
      {"实退金额", "0.00"}};
  for (const auto& [field, value] : shown) EXPECT_EQ(w.fieldText(field), value) << field;
  // A picture is saved only when VX_SCREENSHOT_DIR is set, so normal runs write no file.
  if (const char* dir = std::getenv("VX_SCREENSHOT_DIR"))
    w.window()->grab().save(QString::fromUtf8(dir) + QStringLiteral("/deposit_refund_window.png"));

  // The plain text "300" is expected back in the stored row as 300.00.
  w.setFieldText("实退金额", "300");
  w.setFieldText("备注", "出院退押金");
  Click(w, "按钮5");
  EXPECT_EQ(TakeMessages(), Messages{kDone});
  const std::string n = "TF2603050001";
  const std::vector<std::pair<std::string, std::string>> stored = {
      {"状态", "已处理"},     {"退费日期", "2026-3-5"},  {"出院通知号", "CY1"},
      {"住院号", "ZY1"},      {"科室", "外科"},          {"经办人", "tester"},
      {"病人姓名", "张三"},   {"备注", "出院退押金"},    {"当前余额", "500.00"},
      {"应退金额", "500.00"}, {"实退金额", "300.00"}};
  for (const auto& [column, value] : stored) EXPECT_EQ(Refund(n, column), value) << column;
  // The balance drops from 500.00 to 200.00, so the deduction is the typed 实退金额 of 300, not the
  // 应退金额 of 500.
  EXPECT_EQ(Balance("ZY1"), "200.00");
  // Ledger rows carry the description "押金退费 - " plus the document number. A count of one proves
  // the deduction was posted once.
  EXPECT_EQ(Count("jcb_zy_yj where [描述]='押金退费 - " + n + "'"), "1");
  // Neither the notice nor the registration is changed by a refund.
  EXPECT_EQ(Value("select * from list_cytz where [出院通知号]='CY1'", "状态"), "已锁定");
  EXPECT_EQ(Value("select * from list_zydj where [住院号]='ZY1'", "状态"), "已处理");
  // 处理 ended with a new document, which cannot be printed.
  EXPECT_EQ(w.fieldText("住院号"), "");
  // The reset also clears the shown balance to 0.00, not only the patient.
  EXPECT_EQ(w.fieldText("押金余额"), "0.00");
  EXPECT_EQ(w.fieldText("押金退费号"), "TF2603050002");
  // 按钮6 prints. The fresh document has not been stored, so it is refused and nothing is recorded.
  Click(w, "按钮6");
  EXPECT_EQ(TakeMessages(), Messages{"message:您好，此业务未保存或未处理，不能打印！谢谢"});
  EXPECT_TRUE(printed_.empty());
}

TEST_F(DepositRefund, HeldRefundMovesNoMoneyUntilProcessedAndNeverTwice) {
  vx::DepositRefundWindow w;
  ASSERT_TRUE(w.create());
  w.lookUpPatient("ZY1");  // Enter in 住院号
  // 按钮4 holds. The document is stored as 未处理 and the ledger is left alone, so the balance stays
  // 500.00.
  Click(w, "按钮4");
  EXPECT_EQ(TakeMessages(), Messages{kDone});
  const std::string n = "TF2603050001";
  EXPECT_EQ(w.fieldText("押金退费号"), n);
  EXPECT_EQ(Refund(n, "状态"), "未处理");
  EXPECT_EQ(Balance("ZY1"), "500.00");
  // A held document may be printed. The recorded print is the form name, then "|", then the
  // document number.
  Click(w, "按钮6");
  EXPECT_EQ(printed_, Messages{"押金退费|" + n});

  // Processed without a typed amount: a deduction of 0 is posted.
  Click(w, "按钮5");
  EXPECT_EQ(TakeMessages(), Messages{kDone});
  // Processing the held document updates its row instead of inserting a second one.
  EXPECT_EQ(Count("list_yjtf"), "1");
  EXPECT_EQ(Refund(n, "状态"), "已处理");
  EXPECT_EQ(Refund(n, "实退金额"), "0.00");
  EXPECT_EQ(Count("jcb_zy_yj where [描述]='押金退费 - " + n + "'"), "1");
  EXPECT_EQ(Balance("ZY1"), "500.00");

  // Opened again it shows what was stored and cannot be saved again.
  pick_ = Refund(n, "ID") + "|" + n + "|";
  Click(w, "按钮3");
  // picked_ records which form each picker was opened for.
  EXPECT_EQ(picked_.back(), "押金退费");
  EXPECT_EQ(w.fieldText("状态"), "已处理");
  EXPECT_EQ(w.fieldText("押金余额"), "500.00");
  // A typed 500 means any second posting would show up in the balance checks below.
  w.setFieldText("实退金额", "500");
  // Hold and process are both refused for a document that is already 已处理.
  for (const char* button : {"按钮4", "按钮5"}) {
    Click(w, button);
    EXPECT_EQ(TakeMessages(), Messages{"message:您好，此业务已处理，不能重复处理！谢谢！"});
  }
  // There is still one ledger row and the balance is unchanged, so reopening posted nothing.
  EXPECT_EQ(Count("jcb_zy_yj where [描述]='押金退费 - " + n + "'"), "1");
  EXPECT_EQ(Balance("ZY1"), "500.00");
}

TEST_F(DepositRefund, LookupsAndTheirRefusals) {
  vx::DepositRefundWindow w;
  ASSERT_TRUE(w.create());
  // A locked registration is refused by the gate.
  w.lookUpPatient("ZY2");
  EXPECT_EQ(TakeMessages(), Messages{kGate});
  EXPECT_EQ(w.fieldText("住院号"), "");

  // A processed registration whose notice is only held: no notice, no save.
  pick_ = "3|ZY3|";
  // 按钮7 opens the registration picker. Its stub answer "3|ZY3|" fills the patient as if Enter had
  // been pressed.
  Click(w, "按钮7");
  EXPECT_EQ(picked_.back(), "住院登记");
  EXPECT_EQ(w.fieldText("住院号"), "ZY3");
  // The notice stays blank because ZY3's only notice, CY3, is 未处理.
  EXPECT_EQ(w.fieldText("出院通知号"), "");
  EXPECT_EQ(w.fieldText("科室"), "内科");
  // Holding without a notice is refused, and no document is written.
  Click(w, "按钮4");
  EXPECT_EQ(TakeMessages(), Messages{kNoNotice});
  EXPECT_EQ(Count("list_yjtf"), "0");

  // Picking a held notice is refused; picking a processed one of a locked
  // registration fills the patient and balance, without a department.
  pick_ = "3|CY3|";
  // 按钮9 opens the discharge notice picker. A 未处理 notice such as CY3 is refused and the field stays
  // empty.
  Click(w, "按钮9");
  EXPECT_EQ(picked_.back(), "出院通知");
  EXPECT_EQ(TakeMessages(), Messages{"message:您好，此出院通知号未处理！谢谢！"});
  EXPECT_EQ(w.fieldText("出院通知号"), "");
  pick_ = "2|CY2|";
  Click(w, "按钮9");
  EXPECT_TRUE(TakeMessages().empty());
  EXPECT_EQ(w.fieldText("住院号"), "ZY2");
  EXPECT_EQ(w.fieldText("病人姓名"), "李四");
  EXPECT_EQ(w.fieldText("科室"), "");
  // ZY2 received 200.00 and had 49.50 deducted by a settlement, leaving 150.50. Both figures show
  // that amount.
  EXPECT_EQ(w.fieldText("押金余额"), "150.50");
  EXPECT_EQ(w.fieldText("应退金额"), "150.50");
  // Refunding "150.5", the whole balance, leaves ZY2 at exactly 0.00.
  w.setFieldText("实退金额", "150.5");
  Click(w, "按钮5");
  EXPECT_EQ(TakeMessages(), Messages{kDone});
  EXPECT_EQ(Balance("ZY2"), "0.00");

  // Required fields in their order.
  FreeNumberLocks();
  // After the successful process the window holds a fresh empty document, so the first required
  // check to fail is 住院号.
  Click(w, "按钮5");
  EXPECT_EQ(TakeMessages(), Messages{"message:您好，住院号不能为空，请重新核对！谢谢！"});
}

TEST_F(DepositRefund, APatientTypedOverTheLookedUpOneIsNotRefunded) {
  vx::DepositRefundWindow w;
  ASSERT_TRUE(w.create());
  w.lookUpPatient("ZY1");
  // ZY3 is itself a processed registration, so the only reason left to refuse is that it differs
  // from the patient that was looked up.
  w.setFieldText("住院号", "ZY3");
  w.setFieldText("实退金额", "500");
  Click(w, "按钮5");
  EXPECT_EQ(TakeMessages(),
            Messages{"message:您好，住院号与查找的病人不一致，请按回车重新查找！谢谢！"});
  // No document is stored and neither balance moves. ZY3 has no ledger rows at all, so its balance
  // reads 0.00.
  EXPECT_EQ(Count("list_yjtf"), "0");
  EXPECT_EQ(Balance("ZY1"), "500.00");
  EXPECT_EQ(Balance("ZY3"), "0.00");
}

TEST_F(DepositRefund, AFailedDocumentWritePostsNothing) {
  // Dropping the document table makes the document write fail on process.
  Exec("drop table list_yjtf");
  vx::DepositRefundWindow w;
  ASSERT_TRUE(w.create());
  w.lookUpPatient("ZY1");
  w.setFieldText("实退金额", "500");
  Click(w, "按钮5");
  const Messages seen = TakeMessages();
  ASSERT_FALSE(seen.empty());
  // rfind at position 0 checks that the first message starts with "error:". The full text is
  // printed if it doesn't.
  EXPECT_EQ(seen.front().rfind("error:", 0), 0u) << seen.front();
  // The done message must not follow the error, even after other messages.
  EXPECT_EQ(std::count(seen.begin(), seen.end(), kDone), 0);
  // The ledger is untouched, so the deduction is not posted when the document write fails.
  EXPECT_EQ(Balance("ZY1"), "500.00");
  EXPECT_EQ(w.fieldText("实退金额"), "500.00");  // kept in the window
}

}  // namespace
