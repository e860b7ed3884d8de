// The discharge registration window: the lookup (registration, notice,
// figures, a discharge already written, the charge checks), hold and process
// with their side effects on the notice and the bed, the deposit question
// after processing and the windows it opens. Runs on the engine chosen by
// VX_TEST_ENGINE; the last test opens the window through the built library.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <memory>

#include "inpatient/deposit_ledger.h"
#include "inpatient/discharge_registration_window.h"
#include "inpatient/field_binding.h"
#include "inpatient/library_entry.h"
#include "platform/module/module_call.h"
#include "platform/ui/list_view.h"
#include "shared/number_text.h"
#include "tests/desktop/test_program_folder.h"
#include "tests/inpatient/money_fixture.h"
#include "tests/support/answer_matchers.h"
#include "tests/support/focus_walk.h"
#include "tests/support/gui_test_app.h"

namespace {

using Messages = std::vector<std::string>;
// Every hold or process that writes its document reports this message first. The tests compare it
// in order against TakeMessages, ahead of any deposit question.
constexpr const char* kDone = "message:您好，数据处理完毕！谢谢！";
constexpr const char* kOtherWindows[] = {"押金收取", "押金退费", "住院费用结帐", "住院费用核算"};

// The fixture seeds three numbered forms, two departments, three beds in use, four registrations
// and two processed notices. It then swaps the windows this one can open for recorders, so a test
// can check both the database and which window was opened.
class DischargeRegistration : public vx::test::MoneyDatabase {
 protected:
  void SetUp() override {
    MoneyDatabase::SetUp();
    // If the base set-up failed or skipped, none of the inserts below may run against the missing
    // database.
    if (HasFatalFailure() || IsSkipped()) return;
    NumberedForm("出院通知", "list_cytz", "CT");
    NumberedForm("出院登记", "list_cydj", "CY");
    NumberedForm("挂号", "list_gh", "MZ");
    Exec("insert into setup_sz ([类型],[项目]) values ('科室','内科')");
    Exec("insert into setup_sz ([类型],[项目]) values ('科室','外科')");
    Exec("insert into system_dx ([对象名称],[数据表],[状态]) values ('病床','dx_bc','Y')");
    // All three beds start as 使用状态, so a test can see exactly which bed processing moved to 空置状态.
    for (const char* bed : {"'NK101','内科101床'", "'WK201','外科201床'", "'NK102','内科102床'"})
      Exec(std::string("insert into dx_bc ([病床编号],[病床名称],[状态]) values (") + bed +
           ",'使用状态')");
    // Every registration carries the department 外科 whatever its bed. That is why 科室 shows 外科 for
    // ZY1 although its bed is 内科101床.
    Registration("ZY1", "已处理", "MZ1", "张三", "NK101", "内科101床");
    Registration("ZY2", "已处理", "MZ2", "李四", "WK201", "外科201床");
    // ZY3 is not processed and ZY4 is locked; both are refused by the lookup. ZY3 and ZY4 have
    // neither a bed nor a notice.
    Registration("ZY3", "未处理", "MZ3", "王五", "", "");
    Registration("ZY4", "已锁定", "MZ4", "赵六", "", "");
    // Only ZY1 and ZY2 have notices, and both are processed, so a lookup of either finds a usable
    // notice.
    Notice("CT1", "已处理", "ZY1");
    Notice("CT2", "已处理", "ZY2");
    // This outpatient row exists only for the outpatient picker. Its department 儿科 differs from
    // every registration's, so its fill is visible.
    Exec("insert into list_gh ([门诊号],[科室],[病人姓名]) values ('MZ9','儿科','小明')");

    InstallWindowStubs();
    RecordPrints();
    // Stand-ins for the windows this one opens: each records the patient it
    // was opened for and the notice's status at that moment, and leaves the
    // library's stored flag as a freshly reset window would.
    for (const char* form : kOtherWindows)
      vx::RegisterBusinessWindow(form, [this, form] {
        // CT1's status is read when the window opens, not afterwards. That lets the first test
        // prove the refund window opened only after the notice was locked.
        opened_.push_back(std::string(form) + "|" + vx::Globals().presetPatientNumber + "|" +
                          Value("select * from list_cytz where [出院通知号]='CT1'", "状态"));
        vx::Globals().documentStored = 0;
      });
  }
  void TearDown() override {
    for (const char* form : kOtherWindows) vx::RegisterBusinessWindow(form, {});
    MoneyDatabase::TearDown();
  }

  // The SQL is built by plain concatenation, so the values passed must not contain a single quote.
  void Registration(const std::string& patient, const std::string& status,
                    const std::string& outpatient, const std::string& name,
                    const std::string& bed, const std::string& bedName) {
    Exec("insert into list_zydj ([住院号],[状态],[门诊号],[科室],[病人姓名],[病床编号],[病床名称],"
         "[医生]) values ('" + patient + "','" + status + "','" + outpatient + "','外科','" +
         name + "','" + bed + "','" + bedName + "','钱医生')");
  }
  void Notice(const std::string& number, const std::string& status, const std::string& patient) {
    Exec("insert into list_cytz ([出院通知号],[状态],[住院号]) values ('" + number + "','" +
         status + "','" + patient + "')");
  }
  // Each call adds one ledger row. In the first test, 500 received and 200 deducted give the
  // balance of 300 that the refund question shows.
  void Ledger(const std::string& patient, const std::string& received,
              const std::string& deducted) {
    Exec("insert into jcb_zy_yj ([住院号],[收押金金额],[扣费金额],[描述]) values ('" + patient +
         "','" + received + "','" + deducted + "','x')");
  }
  // The state passed decides where the charge shows. In these tests, rows in 清 fill both 已核框 and
  // 清单框, while a 结 row shows only in 清单框 and counts as unsettled.
  void Charge(const std::string& patient, const std::string& item, const std::string& amount,
              const std::string& state) {
    Exec("insert into jcb_sf_zy ([住院号],[收费类型],[收费项目],[收费项目名称],[金额],[状态]) "
         "values ('" + patient + "','药品','" + item + "','药" + item + "','" + amount + "','" +
         state + "')");
  }
  std::string Discharge(const std::string& number, const std::string& column) {
    return Value("select * from list_cydj where [出院登记号]='" + number + "'", column);
  }
  std::string NoticeStatus(const std::string& n) {
    return Value("select * from list_cytz where [出院通知号]='" + n + "'", "状态");
  }
  std::string BedStatus(const std::string& b) {
    return Value("select * from dx_bc where [病床编号]='" + b + "'", "状态");
  }
  // The count comes back as text, so tests compare it with "1" or "2".
  std::string Count() { return Value("select count(*) as n from list_cydj", "n"); }
  // The library's own window of `form` in place of its stand-in: `act` runs
  // on it once it is the active modal window, from the poll returned.
  std::unique_ptr<QTimer> OnLibraryWindow(const char* form, const char* objectName,
                                          std::function<void(QWidget*)> act) {
    vx::RegisterBusinessWindow(form, {});
    vx::RegisterBusinessWindows();  // the library's own window where no stand-in is
    auto poll = std::make_unique<QTimer>();
    // The lambda captures the raw timer pointer. The caller must therefore keep the returned
    // unique_ptr alive until the window has shown, and stop it afterwards.
    QObject::connect(poll.get(), &QTimer::timeout, [poll = poll.get(), objectName, act] {
      QWidget* w = QApplication::activeModalWidget();
      // The window must be the modal widget, carry the expected object name and also be the active
      // window. Only then do typing and mnemonics in `act` reach it.
      if (!w || w->objectName() != QString::fromUtf8(objectName) || QApplication::activeWindow() != w)
        return;
      // The timer is stopped before `act` runs, so an event loop that runs inside `act` cannot
      // fire the callback a second time.
      poll->stop();
      act(w);
    });
    poll->start(20);
    return poll;
  }
  // A missing list gives -1, which keeps it apart from an empty list's 0.
  int Rows(vx::DischargeRegistrationWindow& w, const char* list) {
    auto* l = vx::FindComponentAs<vx::ListView>(w.window(), list);
    return l ? l->rowCount() : -1;
  }

  std::vector<std::string> opened_;
};

TEST_F(DischargeRegistration, ProcessLocksTheNoticeFreesTheBedThenOffersTheRefund) {
  Ledger("ZY1", "500", "0");
  // Received minus deducted is 500 − 200 = 300, the balance in the refund question. 押金合计 shows
  // only the 500 received.
  Ledger("ZY1", "0", "200");
  Charge("ZY1", "A1", "120", "清");
  // 120 + 80.004 = 200.004, shown as 200.00 with two decimals.
  Charge("ZY1", "B2", "80.004", "清");
  // ZY2's charge must stay out of ZY1's figures and lists.
  Charge("ZY2", "A1", "50", "清");
  vx::DischargeRegistrationWindow w;
  ASSERT_TRUE(w.create());
  EXPECT_EQ(w.fieldText("出院号"), "CY2603050001");
  EXPECT_EQ(w.fieldText("状态框"), "未处理");
  EXPECT_EQ(w.fieldText("押金合计"), "0.00");

  w.lookUpPatient("ZY1");
  EXPECT_TRUE(TakeMessages().empty());
  const std::vector<std::pair<const char*, const char*>> shown = {
      {"门诊号", "MZ1"},        {"病人姓名", "张三"}, {"病床编号", "NK101"},
      {"病床名称", "内科101床"}, {"医生", "钱医生"},  {"科室", "外科"},
      {"出院通知号", "CT1"},    {"押金合计", "500.00"}, {"住院费用合计", "200.00"}};
  for (const auto& [field, value] : shown) EXPECT_EQ(w.fieldText(field), value) << field;
  EXPECT_EQ(Rows(w, "已核框"), 2);
  EXPECT_EQ(Rows(w, "清单框"), 2);
  // No discharge exists yet for ZY1, so the lookup leaves the stored flag at 0.
  EXPECT_EQ(vx::Globals().documentStored, 0);
  if (const char* dir = std::getenv("VX_SCREENSHOT_DIR"))
    w.window()->grab().save(QString::fromUtf8(dir) +
                            QStringLiteral("/discharge_registration_window_filled.png"));

  // Nothing is left unsettled and the balance is 300, so processing asks about a refund rather
  // than a collection.
  Click(w, "按钮5");
  EXPECT_EQ(TakeMessages(),
            (Messages{kDone, "confirm:住院号：ZY1\r\n住院押金余额：300\r\n住院费用结帐完成，请及时"
                             "退费！\r\n是否立即处理住院押金退费？"}));
  // The refund window opened after the notice was locked.
  EXPECT_EQ(opened_, Messages{"押金退费|ZY1|已锁定"});
  const std::string n = "CY2603050001";
  const std::vector<std::pair<const char*, const char*>> stored = {
      {"状态", "已处理"},   {"出院日期", "2026-3-5"}, {"门诊号", "MZ1"},
      {"科室", "外科"},     {"病人姓名", "张三"},     {"病床编号", "NK101"},
      {"病床名称", "内科101床"}, {"医生", "钱医生"}, {"住院号", "ZY1"},
      {"出院通知号", "CT1"}, {"押金合计", "500.00"}, {"住院费用合计", "200.00"}};
  for (const auto& [column, value] : stored) EXPECT_EQ(Discharge(n, column), value) << column;
  EXPECT_EQ(NoticeStatus("CT1"), "已锁定");
  // Only the looked-up patient's notice and bed change; CT2 and WK201 stay as they were.
  EXPECT_EQ(NoticeStatus("CT2"), "已处理");
  EXPECT_EQ(BedStatus("NK101"), "空置状态");
  EXPECT_EQ(BedStatus("WK201"), "使用状态");
  // A new document follows.
  EXPECT_EQ(w.fieldText("出院号"), "CY2603050002");
  EXPECT_EQ(w.fieldText("住院号"), "");
  EXPECT_EQ(Rows(w, "清单框"), 0);
  EXPECT_EQ(vx::Globals().documentStored, 0);
  Click(w, "按钮6");
  // The fresh document has not been stored, so printing is refused.
  EXPECT_EQ(TakeMessages(), Messages{"message:您好，此业务未保存或未处理，不能打印！谢谢！"});
}

TEST_F(DischargeRegistration, NumbersTypedOverTouchOnlyThePatientsOwnNoticeAndBed) {
  vx::DischargeRegistrationWindow w;
  ASSERT_TRUE(w.create());
  w.lookUpPatient("ZY2");
  // The bed and notice are typed over after the lookup. The row stores the typed bed, but the bed
  // that is freed is the registration's own, and no notice is locked because CT1 belongs to ZY1.
  w.setFieldText("病床编号", "NK102");
  w.setFieldText("出院通知号", "CT1");  // another patient's notice
  Click(w, "按钮5");
  EXPECT_EQ(TakeMessages(), Messages{kDone});
  EXPECT_EQ(Discharge("CY2603050001", "病床编号"), "NK102");  // stored as shown
  EXPECT_EQ(BedStatus("WK201"), "空置状态");  // the registration's bed
  EXPECT_EQ(BedStatus("NK102"), "使用状态");
  EXPECT_EQ(NoticeStatus("CT1"), "已处理");
  // CT2, the patient's real notice, is not locked either, since the shown notice number is CT1.
  EXPECT_EQ(NoticeStatus("CT2"), "已处理");
}

TEST(DischargeDepositQuestion, OwedOrLeftOverComparedToTheCent) {
  struct Case {
    double unsettled, balance;
    vx::DepositFollowUp followUp;
    const char* figure;
  };
  using F = vx::DepositFollowUp;
  const Case cases[] = {
      {0, 300, F::Refund, "住院押金余额：300\r\n"},
      {500, 200, F::Collection, "已欠住院费用：300\r\n"},
      {0, 0, F::None, ""},
      {100, 100, F::Refund, "住院押金余额：0\r\n"},  // covered but not settled yet
      {0, -50, F::Collection, "已欠住院费用：50\r\n"},
      {0.004, 0, F::None, ""},  // less than a cent
      {12345678.91, 12345678.9, F::Collection, "已欠住院费用：0.01\r\n"},
      {1e7 + 0.1 + 0.2, 1e7 + 0.3, F::Refund, "住院押金余额：0\r\n"},
  };
  for (const Case& c : cases) {
    const vx::DepositQuestion q = vx::DischargeDepositQuestion("ZY1", c.balance, c.unsettled);
    EXPECT_EQ(q.followUp, c.followUp) << c.unsettled << " " << c.balance;
    if (c.followUp == F::None) {
      EXPECT_EQ(q.text, "");
      continue;
    }
    // rfind with position 0 works as a starts-with check on the patient line.
    EXPECT_EQ(q.text.rfind("住院号：ZY1\r\n", 0), 0u) << q.text;
    EXPECT_NE(q.text.find(c.figure), std::string::npos) << q.text;
  }
}

TEST_F(DischargeRegistration, StoredDischargeIsShownAndKeptStoredAcrossTheSettlementWindow) {
  Ledger("ZY1", "200", "0");
  Charge("ZY1", "A1", "500", "结");
  // This stored discharge has an old name and a stale 押金合计 of 1.00. A lookup shows it instead of
  // starting a new number.
  Exec("insert into list_cydj ([出院登记号],[状态],[出院日期],[住院号],[病人姓名],[押金合计],"
       "[出院通知号]) values ('CY0007','未处理','2026-2-28','ZY1','张三(旧)','1.00','')");
  vx::DischargeRegistrationWindow w;
  ASSERT_TRUE(w.create());
  // The answers are used in confirm order: the settlement question at lookup, then the deposit
  // question at processing.
  port_.answers = {true, false};  // settle now: yes; collect the deposit: no
  w.lookUpPatient("ZY1");
  // The charge's 结 state counts as unsettled, so 500 against 0 settled asks to settle.
  EXPECT_EQ(TakeMessages(), Messages{"confirm:住院号：ZY1\r\n住院费用总额：500\r\n费用结清总额：0"
                                     "\r\n未完成住院费用结帐！是否立即进行结帐处理？"});
  EXPECT_EQ(opened_, Messages{"住院费用结帐|ZY1|已处理"});
  // The settlement window reset the library's flag; this window's document
  // is still the stored one.
  EXPECT_EQ(vx::Globals().documentStored, 1);
  EXPECT_EQ(w.fieldText("出院号"), "CY0007");
  EXPECT_EQ(w.fieldText("病人姓名"), "张三(旧)");
  EXPECT_EQ(w.fieldText("出院日期").substr(0, 10), "2026-02-28");
  EXPECT_EQ(w.fieldText("出院通知号"), "");
  // The figures are the current ones, not the stored ones.
  EXPECT_EQ(w.fieldText("押金合计"), "200.00");
  EXPECT_EQ(w.fieldText("住院费用合计"), "500.00");
  // A 结 charge has no row in 已核框.
  EXPECT_EQ(Rows(w, "已核框"), 0);
  EXPECT_EQ(Rows(w, "清单框"), 1);

  Click(w, "按钮5");
  EXPECT_EQ(TakeMessages(),
            (Messages{kDone, "confirm:住院号：ZY1\r\n已欠住院费用：300\r\n住院押金余额不足，请及时"
                             "缴费！\r\n是否立即处理住院押金收取？"}));
  EXPECT_EQ(opened_.size(), 1u);  // declined: no collection window
  // Processing updates row CY0007 and inserts no new row.
  EXPECT_EQ(Count(), "1");        // the stored document was updated
  EXPECT_EQ(Discharge("CY0007", "状态"), "已处理");
  EXPECT_EQ(Discharge("CY0007", "押金合计"), "200.00");
  // The stored discharge names no notice, so no notice is locked.
  EXPECT_EQ(NoticeStatus("CT1"), "已处理");  // no notice named: none locked
  // The bed is freed through the registration's bed NK101, even though the stored row was written
  // without one.
  EXPECT_EQ(BedStatus("NK101"), "空置状态");
  EXPECT_EQ(w.fieldText("出院号"), "CY2603050001");

  // Looked up again: the processed discharge is refused by hold (which keeps
  // it shown) and by process (which still asks about the deposit and resets).
  port_.answers = {false, true};
  w.lookUpPatient("ZY1");
  TakeMessages();
  EXPECT_EQ(w.fieldText("状态框"), "已处理");
  Click(w, "按钮4");
  EXPECT_EQ(TakeMessages(), Messages{"message:您好，此业务已处理，不能重复处理！谢谢！"});
  EXPECT_EQ(w.fieldText("出院号"), "CY0007");
  opened_.clear();
  Click(w, "按钮5");
  const Messages after = TakeMessages();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0], "message:您好，此业务已处理，不能重复处理！谢谢！");
  EXPECT_EQ(after[1].rfind("confirm:住院号：ZY1\r\n已欠住院费用：300", 0), 0u);
  EXPECT_EQ(opened_, Messages{"押金收取|ZY1|已处理"});
  // Although processing is refused, the window still resets to a new number.
  EXPECT_EQ(w.fieldText("出院号"), "CY2603050001");
  EXPECT_EQ(Count(), "1");
}

TEST_F(DischargeRegistration, HoldWritesNoSideEffectsAndALookupWithoutDischargeStartsANewOne) {
  vx::DischargeRegistrationWindow w;
  ASSERT_TRUE(w.create());
  w.lookUpPatient("ZY1");
  // Hold stores the document as 未处理 and leaves the notice and the bed alone.
  Click(w, "按钮4");
  EXPECT_EQ(TakeMessages(), Messages{kDone});
  EXPECT_EQ(w.fieldText("出院号"), "CY2603050001");
  EXPECT_EQ(Discharge("CY2603050001", "状态"), "未处理");
  EXPECT_EQ(NoticeStatus("CT1"), "已处理");
  EXPECT_EQ(BedStatus("NK101"), "使用状态");
  Click(w, "按钮6");
  // The print hook records "form|number" of the held document.
  EXPECT_EQ(printed_, Messages{"出院登记|CY2603050001"});

  // Another patient without a discharge: nothing of the document shown stays.
  w.lookUpPatient("ZY2");
  // ZY2 has no discharge, so the held document is dropped and the flag clears.
  EXPECT_EQ(vx::Globals().documentStored, 0);
  EXPECT_EQ(w.fieldText("出院号"), "CY2603050002");
  EXPECT_EQ(w.fieldText("出院通知号"), "CT2");
  w.setFieldText("医生", "孙医生");
  // Without this, the second claim within four seconds would find the number lock still held.
  Exec("update setup_biaodan set [获取时间]=''");  // the first claim's four-second lock
  Click(w, "按钮4");
  EXPECT_EQ(TakeMessages(), Messages{kDone});
  EXPECT_EQ(Count(), "2");
  EXPECT_EQ(Discharge("CY2603050001", "住院号"), "ZY1");
  EXPECT_EQ(Discharge("CY2603050002", "医生"), "孙医生");

  // 打开 the first one, then process it.
  const std::string id = Discharge("CY2603050001", "ID");
  // The picker stub returns this text; its ID selects the stored discharge that 按钮3 opens.
  pick_ = id + "|CY2603050001|";
  Click(w, "按钮3");
  EXPECT_EQ(picked_.back(), "出院登记");
  EXPECT_EQ(w.fieldText("住院号"), "ZY1");
  EXPECT_EQ(w.fieldText("医生"), "钱医生");
  Click(w, "按钮5");
  EXPECT_EQ(TakeMessages(), Messages{kDone});
  EXPECT_EQ(Discharge("CY2603050001", "状态"), "已处理");
  EXPECT_EQ(NoticeStatus("CT1"), "已锁定");
  EXPECT_EQ(BedStatus("NK101"), "空置状态");
  // Processing the opened document updates it rather than adding a third row.
  EXPECT_EQ(Count(), "2");
}

TEST_F(DischargeRegistration, RefusalsWriteNothing) {
  vx::DischargeRegistrationWindow w;
  ASSERT_TRUE(w.create());
  // An unprocessed, a locked and an absent registration all get the same refusal, and each leaves
  // 住院号 empty.
  for (const char* patient : {"ZY3", "ZY4", "ZY9"}) {
    w.lookUpPatient(patient);
    EXPECT_EQ(TakeMessages(), Messages{"message:您好，此住院号未处理或已锁定！谢谢！"}) << patient;
    EXPECT_EQ(w.fieldText("住院号"), "");
  }
  Click(w, "按钮5");
  EXPECT_EQ(TakeMessages(), Messages{"message:您好，住院号不能为空，请重新核对！谢谢！"});

  // A patient without a processed notice: a warning, and the window is filled.
  Exec("update list_cytz set [状态]='未处理' where [出院通知号]='CT1'");
  w.lookUpPatient("ZY1");
  EXPECT_EQ(TakeMessages(),
            Messages{"message:您好，此住院号所关联出院通知未处理或已锁定！谢谢！"});
  EXPECT_EQ(w.fieldText("病人姓名"), "张三");
  EXPECT_EQ(w.fieldText("出院通知号"), "CT1");

  // Another 住院号 typed over the looked-up one: refused before anything
  // is written, and the document stays.
  w.setFieldText("住院号", "ZY2");
  Click(w, "按钮5");
  EXPECT_EQ(TakeMessages(),
            Messages{"message:您好，住院号与查找的病人不一致，请按回车重新查找！谢谢！"});
  EXPECT_EQ(Count(), "0");
  EXPECT_EQ(w.fieldText("病人姓名"), "张三");
  EXPECT_EQ(BedStatus("WK201"), "使用状态");
  // After the refusal, the process button stays enabled.
  EXPECT_TRUE(vx::FindComponent(w.window(), "按钮5")->isEnabled());
}

TEST_F(DischargeRegistration, RegistrationAndOutpatientPickers) {
  // A second ZY1 registration with MZ8 and bed NK102. The picker fills from the row whose ID is
  // chosen, not from the first ZY1 row.
  Exec("insert into list_zydj ([住院号],[状态],[门诊号],[病人姓名],[病床编号]) values "
       "('ZY1','已处理','MZ8','张三(二)','NK102')");
  const std::string second =
      Value("select * from list_zydj where [门诊号]='MZ8'", "ID");
  vx::DischargeRegistrationWindow w;
  ASSERT_TRUE(w.create());
  pick_ = second + "|ZY1|";
  Click(w, "按钮7");
  EXPECT_EQ(picked_.back(), "住院登记");
  EXPECT_EQ(w.fieldText("住院号"), "ZY1");
  EXPECT_EQ(w.fieldText("门诊号"), "MZ8");  // the chosen registration's record
  EXPECT_EQ(w.fieldText("病床编号"), "NK102");
  // A pick with ID 0 and an empty number leaves the shown patient as it was.
  pick_ = "0|||";
  Click(w, "按钮7");
  EXPECT_EQ(w.fieldText("住院号"), "ZY1");

  pick_ = "3|MZ9|";
  // The outpatient picker fills 门诊号, 科室 and 病人姓名 from the list_gh row of MZ9.
  Click(w, "按钮8");
  EXPECT_EQ(picked_.back(), "挂号");
  EXPECT_EQ(w.fieldText("门诊号"), "MZ9");
  EXPECT_EQ(w.fieldText("科室"), "儿科");
  EXPECT_EQ(w.fieldText("病人姓名"), "小明");
  EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(DischargeRegistration, OwedChargesOpenTheLibrarysCollectionWindowForThePatient) {
  // The library's collection window needs its own numbered form to open a document.
  NumberedForm("押金收取", "list_yjsq", "YS");
  Ledger("ZY1", "200", "0");
  Charge("ZY1", "A1", "500", "结");
  std::string shownPatient = "<not shown>";
  const auto poll = OnLibraryWindow("押金收取", "DepositCollectionWindow", [&](QWidget* w) {
    shownPatient = vx::BoundControlText(vx::FindComponent(w, "住院号"));
    w->close();
  });
  vx::DischargeRegistrationWindow w;
  ASSERT_TRUE(w.create());
  // The settlement question at lookup is declined; the deposit question after processing is
  // accepted.
  port_.answers = {false, true};  // settle now: no; collect the deposit: yes
  w.lookUpPatient("ZY1");
  Click(w, "按钮5");
  // The collection window runs modally inside Click, so the poll has done its work once Click
  // returns.
  poll->stop();
  EXPECT_EQ(shownPatient, "ZY1");
  EXPECT_EQ(Discharge("CY2603050001", "状态"), "已处理");
  EXPECT_EQ(w.fieldText("住院号"), "");
  EXPECT_EQ(vx::Globals().documentStored, 0);
}

// The refund the discharge opens shows the patient and the balance: the
// amount the cashier types at once is the amount refunded by 处理, pressed
// by its mnemonic.
TEST_F(DischargeRegistration, TheRefundItOpensTakesTheAmountTypedAtOnce) {
  // The library's refund window needs a numbered form to store its document.
  NumberedForm("押金退费", "list_yjtf", "TF");
  Ledger("ZY1", "500", "0");
  // Received 500 minus deducted 200 leaves 300; the 清 charge leaves nothing unsettled, so
  // processing offers a refund.
  Charge("ZY1", "A1", "200", "清");
  Ledger("ZY1", "0", "200");
  std::string typedInto = "<not shown>";
  // Records which control had focus on opening, types 300 there and presses the mnemonic for 处理.
  const auto poll = OnLibraryWindow("押金退费", "DepositRefundWindow", [&](QWidget* w) {
    QWidget* focus = QApplication::focusWidget();
    typedInto = focus ? focus->objectName().toStdString() : "<none>";
    vx::testing::TypeTextIntoFocus(QStringLiteral("300"));
    EXPECT_TRUE(vx::testing::PressMnemonic(Qt::Key_T));
    w->close();
  });
  vx::DischargeRegistrationWindow w;
  ASSERT_TRUE(w.create());
  w.lookUpPatient("ZY1");
  Click(w, "按钮5");
  poll->stop();
  EXPECT_EQ(typedInto, "实退金额");
  // The third message is the refund window's own kDone from its processing.
  EXPECT_EQ(TakeMessages(),
            (Messages{kDone,
                      "confirm:住院号：ZY1\r\n住院押金余额：300\r\n住院费用结帐完成，请及时退费！"
                      "\r\n是否立即处理住院押金退费？",
                      kDone}));
  const std::string refund = "select * from list_yjtf where [住院号]='ZY1'";
  EXPECT_EQ(Value(refund, "状态"), "已处理");
  EXPECT_EQ(Value(refund, "实退金额"), "300.00");
  // The refund carries the discharge's notice number CT1.
  EXPECT_EQ(Value(refund, "出院通知号"), "CT1");
  // 500 − 200 − 300 refunded leaves a balance of 0.00.
  EXPECT_EQ(vx::FormatFixed(vx::test::Reached(vx::DepositBalance(db_, "ZY1")), 2), "0.00");
}

// The window as the desktop opens it: the export 出院登记 of the built
// library, called while a QApplication runs.
TEST(DischargeRegistrationExport, OpensThroughTheLibraryAndClosesByItsFrame) {
  vx::test::TestProgramFolder folder("discharge_registration_window");
  vx::test::PrepareLibraryFolder(folder);
  // The department table is created and seeded with 内科 so the window's 科室 shows a department.
  folder.Exec("create table setup_sz (ID integer primary key, [类型] text, [项目] text)");
  folder.Exec("insert into setup_sz ([类型],[项目]) values ('科室','内科')");
  // The Y date flags and four serial digits give "CY", six date digits and four serial digits,
  // twelve characters in all.
  folder.Exec("insert into setup_biaodan ([表单名称],[库],[码头],[年],[月],[日],[流水位数],[流水]) "
              "values ('出院登记','list_cydj','CY','Y','Y','Y','4','1')");

  struct Seen {
    bool found = false;
    std::string objectName, frameTitle, number, department;
    std::vector<std::string> tabs, columns;
  } seen;
  const int result = vx::test::CallExportAndLook(folder.path(), "出院登记", "1", "", [&](QWidget* w) {
    seen.found = true;
    seen.objectName = w->objectName().toStdString();
    seen.frameTitle = vx::test::FrameTitle(w);
    seen.number = vx::BoundControlText(vx::FindComponent(w, "出院号"));
    seen.department = vx::BoundControlText(vx::FindComponent(w, "科室"));
    if (auto* tabs = w->findChild<QTabWidget*>(QStringLiteral("选择夹1")))
      for (int i = 0; i < tabs->count(); ++i) seen.tabs.push_back(tabs->tabText(i).toStdString());
    // The library's list class is its own: read the columns as a plain table.
    seen.columns = vx::test::ColumnTitles(w, "清单框");
    vx::test::SavePicture(w, "", "discharge_registration_window.png");
  });
  // The export returns 1 when the window opened and closed normally.
  EXPECT_EQ(result, 1);
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.objectName, "DischargeRegistrationWindow");
  EXPECT_EQ(seen.frameTitle, "出院登记");
  EXPECT_EQ(seen.number.substr(0, 2), "CY");
  EXPECT_EQ(seen.number.size(), 12u);
  EXPECT_EQ(seen.department, "内科");
  // The tab titles are kept with their surrounding spaces.
  EXPECT_EQ(seen.tabs, (Messages{" 已结算项目 ", " 费用清单 "}));
  EXPECT_EQ(seen.columns, (Messages{"*", "收费类型", "收费项目", "收费项目名称", "收费日期",
                                    "收费时间", "金额", "状态"}));
}

}  // namespace
