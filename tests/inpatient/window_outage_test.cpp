// The windows when the connection to the database goes away, on the engine
// chosen by VX_TEST_ENGINE: the first save after the connection was lost
// while the window was idle (the session ended, the server restarted), a
// lookup while the server is stopped, and a commit whose answer is lost after
// the server stored it. Each window keeps its own connection throughout, as
// an open window does.
#include <gtest/gtest.h>

#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "inpatient/admission_notice_window.h"
#include "inpatient/admission_registration_window.h"
#include "inpatient/bed_transfer_window.h"
#include "inpatient/deposit_collection_window.h"
#include "inpatient/deposit_refund_window.h"
#include "inpatient/deposit_reminder_window.h"
#include "inpatient/discharge_notice_window.h"
#include "inpatient/discharge_registration_window.h"
#include "inpatient/inpatient_lock_window.h"
#include "inpatient/inpatient_unlock_window.h"
#include "inpatient/patient_lookup.h"
#include "inpatient/settlement_window.h"
#include "shared/outage.h"
#include "shared/write_action.h"
#include "tests/inpatient/deposit_windows_fixture.h"
#include "tests/support/gui_test_app.h"

namespace {

using vx::test::Messages;

constexpr const char* kDone = "message:您好，数据处理完毕！谢谢！";

// The deposit windows' database on the server that may be stopped, with
// what every saving window needs besides: each form numbered, ZY1's
// processed discharge notice CT1, a deposit of 1000 and a charge line of 100
// for ZY1, beds B12 (ZY1's), B13 and B14 (vacant), a processed outpatient
// registration MZ5 with its processed notice ZT5, and ZY3 locked from
// 已处理. Every question is answered no.
class WindowOutage : public vx::test::DepositWindows {
 protected:
  WindowOutage() : DepositWindows(vx::test::TestServer::Restartable) {}

  void SetUp() override {
    // The SQLite driver drops no connection that keeps prepared statements,
    // and there is no server to go away.
    if (folder_.engine() == "sqlite") GTEST_SKIP() << "no server to lose";
    DepositWindows::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    const char* forms[][3] = {{"押金退费", "list_yjtf", "TF"}, {"住院费用结帐", "list_sf_zy_jz", "JZ"},
                              {"出院通知", "list_cytz", "CT"},   {"出院登记", "list_cydj", "CY"},
                              {"床位调整", "list_cwtz", "CW"},   {"住院锁定", "list_zysd", "SD"},
                              {"住院解锁", "list_zyjs", "JS"}};
    for (const auto& f : forms) NumberedForm(f[0], f[1], f[2]);
    Exec("insert into setup_biaodan ([表单名称],[库]) values ('挂号','list_gh')");
    Exec("insert into system_dx ([对象名称],[数据表],[状态]) values ('病床','dx_bc','Y')");
    Exec("insert into dx_bc ([病床编号],[病床名称],[状态]) values ('B12','十二床','使用状态'),"
         "('B13','十三床','空置状态'),('B14','十四床','空置状态')");
    Exec("insert into list_cytz ([出院通知号],[状态],[住院号],[病人姓名]) values "
         "('CT1','已处理','ZY1','张三')");
    Exec("insert into list_gh ([门诊号],[状态],[科室],[病人姓名]) values ('MZ5','已处理','外科','赵六')");
    Exec("insert into list_zytz ([住院通知号],[状态],[门诊号],[病人姓名]) values "
         "('ZT5','已处理','MZ5','赵六')");
    Exec("update list_zydj set [备注]='已处理' where [住院号]='ZY3'");
    Ledger("ZY1", "1000", "0");
    Exec("insert into jcb_sf_zy ([住院号],[业务],[业务号],[收费类型],[收费项目],[金额],[状态],"
         "[收费项目名称]) values ('ZY1','住院','HS1','药品','Y01','100','结','Y01名')");
    port_.defaultAnswer = false;
  }

  // Ends the session of `window`'s connection as a server that went away
  // would, or restarts the server under it.
  void LoseWhileIdle(vx::BusinessWindow& window, bool restart) {
    if (restart)
      ASSERT_TRUE(folder_.RestartServer());
    else
      ASSERT_TRUE(vx::test::LoseConnection(folder_, window.database()));
  }
  static std::vector<std::string> Errors(const Messages& shown) {
    std::vector<std::string> errors;
    for (const std::string& m : shown)
      if (m.rfind("error:", 0) == 0) errors.push_back(m);
    return errors;
  }
};

// One saving window: how it is made ready (a patient looked up, the boxes
// filled as a user would, a document held first), the button its save is,
// and where the save shows: a table that gets the document, or the
// documents counted in a state.
struct SavingWindow {
  const char* name;
  const char* counted;  // a table, or a query of one count
  const char* button;
  std::function<std::unique_ptr<vx::BusinessWindow>()> make;
  const char* preset = "";  // the patient the window is opened for
  std::function<void(vx::BusinessWindow&)> fill = nullptr;
};

template <class Window>
std::function<std::unique_ptr<vx::BusinessWindow>()> Make() {
  return [] { return std::make_unique<Window>(); };
}

const std::vector<SavingWindow>& SavingWindows() {
  static const std::vector<SavingWindow> windows = {
      {"DepositCollection", "list_yjsq", "按钮5", Make<vx::DepositCollectionWindow>(), "ZY1"},
      {"DepositRefund", "list_yjtf", "按钮5", Make<vx::DepositRefundWindow>(), "ZY1"},
      {"DepositReminderHeld", "list_yjcf", "按钮4", Make<vx::DepositReminderWindow>(), "ZY1"},
      {"Settlement", "list_sf_zy_jz", "按钮7", Make<vx::SettlementWindow>(), "ZY1"},
      {"DischargeNotice", "list_cytz", "按钮5", Make<vx::DischargeNoticeWindow>(), "",
       [](vx::BusinessWindow& w) { w.lookUpPatient("ZY1"); }},
      {"DischargeRegistration", "list_cydj", "按钮5", Make<vx::DischargeRegistrationWindow>(), "",
       [](vx::BusinessWindow& w) { w.lookUpPatient("ZY1"); }},
      {"BedTransfer", "list_cwtz", "按钮5", Make<vx::BedTransferWindow>(), "",
       [](vx::BusinessWindow& w) {
         w.lookUpPatient("ZY1");
         w.setFieldText("现病床编号", "B13");
         w.setFieldText("现病床名称", "十三床");
       }},
      {"Lock", "list_zysd", "按钮5", Make<vx::InpatientLockWindow>(), "",
       [](vx::BusinessWindow& w) { w.setFieldText("住院号", "ZY1"); }},
      {"Unlock", "list_zyjs", "按钮5", Make<vx::InpatientUnlockWindow>(), "",
       [](vx::BusinessWindow& w) { w.setFieldText("住院号", "ZY3"); }},
      {"AdmissionNoticeHeld", "list_zytz", "按钮4", Make<vx::AdmissionNoticeWindow>(), "",
       [](vx::BusinessWindow& w) { w.setFieldText("门诊号", "MZ6"); }},
      {"AdmissionRegistration", "list_zydj", "按钮5", Make<vx::AdmissionRegistrationWindow>(), "",
       [](vx::BusinessWindow& w) {
         w.setFieldText("门诊号", "MZ5");
         w.setFieldText("住院通知号", "ZT5");
         w.setFieldText("病床编号", "B14");
         w.setFieldText("病床名称", "十四床");
       }},
      // A document held before the loss and processed after it: the save
      // rewrites the stored row, and its transaction's first statement is
      // a write.
      {"DepositCollectionHeldThenProcessed", "select count(*) as n from list_yjsq where [状态]='已处理'",
       "按钮5", Make<vx::DepositCollectionWindow>(), "ZY1", [](vx::BusinessWindow& w) { w.hold(); }},
      {"AdmissionNoticeHeldThenProcessed", "select count(*) as n from list_zytz where [状态]='已处理'",
       "按钮5", Make<vx::AdmissionNoticeWindow>(), "",
       [](vx::BusinessWindow& w) {
         w.setFieldText("门诊号", "MZ6");
         w.hold();
       }},
  };
  return windows;
}

// A saving window, and whether its server restarts (else its session ends).
class FirstSaveAfterIdleLoss : public WindowOutage,
                               public ::testing::WithParamInterface<std::tuple<size_t, bool>> {};

// The first press of a saving window after its connection was lost while it
// stood idle: the session ended, or the server restarted. The save begins on a new connection and
// stores its document at that press, with nothing but its own messages.
TEST_P(FirstSaveAfterIdleLoss, IsStoredAtThatPress) {
  const SavingWindow& c = SavingWindows()[std::get<0>(GetParam())];
  const bool restart = std::get<1>(GetParam());
  vx::Globals().presetPatientNumber = c.preset;
  const std::unique_ptr<vx::BusinessWindow> w = c.make();
  ASSERT_TRUE(w->create());
  if (c.fill) c.fill(*w);
  TakeMessages();
  auto counted = [&] {
    const std::string what = c.counted;
    return vx::TextToNumber(what.rfind("select", 0) == 0 ? Value(what, "n") : Count(what));
  };
  const double before = counted();
  LoseWhileIdle(*w, restart);
  Click(*w, c.button);
  const Messages shown = TakeMessages();
  EXPECT_TRUE(Errors(shown).empty()) << ::testing::PrintToString(shown);
  EXPECT_EQ(counted(), before + 1) << ::testing::PrintToString(shown);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, FirstSaveAfterIdleLoss,
    ::testing::Combine(::testing::Range<size_t>(0, SavingWindows().size()), ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<size_t, bool>>& info) {
      return std::string(SavingWindows()[std::get<0>(info.param)].name) +
             (std::get<1>(info.param) ? "_ServerRestarted" : "_SessionEnded");
    });

// While the server is stopped a patient's lookup says only that the database
// cannot be reached: no "not processed or locked", the 住院号 stays, and a
// save of what was not read is refused (not "住院号不能为空"). Once the
// server is back the same lookup and save work.
TEST_F(WindowOutage, ALookupDuringAnOutageSaysSoAndTheWindowWaitsForTheNextLookup) {
  vx::DepositCollectionWindow w;
  ASSERT_TRUE(w.create());
  TakeMessages();
  ASSERT_TRUE(folder_.StopServer());
  w.lookUpPatient("ZY1");
  EXPECT_EQ(TakeMessages(), Messages{std::string("message:") + vx::kDatabaseUnreachableText});
  EXPECT_EQ(w.fieldText("住院号"), "ZY1");
  w.setFieldText("预收金额", "300");
  Click(w, "按钮5");
  EXPECT_EQ(TakeMessages(), Messages{std::string("message:") + vx::kPartlyReadText});
  EXPECT_EQ(w.fieldText("住院号"), "ZY1");
  EXPECT_EQ(w.fieldText("预收金额"), "300");

  ASSERT_TRUE(folder_.StartServer());
  w.lookUpPatient("ZY1");
  EXPECT_EQ(TakeMessages(), Messages{});
  EXPECT_EQ(w.fieldText("病人姓名"), "张三");
  EXPECT_EQ(w.fieldText("当前余额"), "1000.00");
  w.setFieldText("预收金额", "300");
  Click(w, "按钮5");
  EXPECT_EQ(TakeMessages(), Messages{kDone});
  EXPECT_EQ(Count("list_yjsq"), "1");
  EXPECT_EQ(vx::TextToNumber(Value("select sum([收押金金额]) as n from jcb_zy_yj", "n")), 1300);
}

// The connection goes after the server stored the collection, before its
// answer came: the window looks for the document by its number and shows
// it stored, once. When the server cannot even be reached to look, the
// window says that the result is not known yet, keeps what was typed, and
// its next press looks first: it shows the document stored and stores
// nothing again.
TEST_F(WindowOutage, ACollectionWhoseCommitLostItsAnswerIsShownStoredAndNeverStoredTwice) {
  // Processes a new collection of `amount` in `w`; the connection goes
  // after the server committed it, and with it the server when `stop`.
  auto processLosingCommit = [&](vx::DepositCollectionWindow& w, const char* amount, bool stop) {
    ASSERT_TRUE(w.create());
    w.setFieldText("预收金额", amount);
    TakeMessages();
    vx::SetCommittedHook([&w, stop, this, once = true](vx::DatabaseRef& db) mutable {
      if (!once || &db != &w.database()) return false;
      once = false;
      EXPECT_TRUE(stop ? folder_.StopServer() : vx::test::LoseConnection(folder_, db));
      return true;
    });
    Click(w, "按钮5");
    vx::SetCommittedHook(nullptr);
  };
  auto receipts = [&] { return Value("select count(*) as n from jcb_zy_yj where [描述] like '预收押金%'", "n"); };
  vx::Globals().presetPatientNumber = "ZY1";
  {
    vx::DepositCollectionWindow w;
    processLosingCommit(w, "300", false);
    EXPECT_EQ(TakeMessages(), Messages{kDone});
    EXPECT_EQ(Count("list_yjsq"), "1");
    EXPECT_EQ(receipts(), "1");
  }
  FreeNumberLocks();
  vx::DepositCollectionWindow w;
  processLosingCommit(w, "200", true);
  EXPECT_EQ(TakeMessages(), Messages{std::string("message:") + vx::kSaveUnsettledText});
  const std::string claimed = w.fieldText("押金收取号");
  EXPECT_EQ(w.fieldText("预收金额"), "200.00");
  ASSERT_TRUE(folder_.StartServer());
  Click(w, "按钮5");
  EXPECT_EQ(TakeMessages(), Messages{kDone});
  EXPECT_EQ(Count("list_yjsq"), "2");
  EXPECT_EQ(receipts(), "2");
  EXPECT_EQ(Value("select [状态] from list_yjsq where [押金收取号]='" + claimed + "'", "状态"), "已处理");
  // The window went on to a new collection, as after any processing.
  EXPECT_NE(w.fieldText("押金收取号"), claimed);
}

}  // namespace
