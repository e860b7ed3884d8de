// The windows when the connection to the database goes away, on the engine
// chosen by VX_TEST_ENGINE: the first save after the connection was lost
// while the window was idle (the session ended, the server restarted), a
// lookup while the server is stopped, and a commit whose answer is lost after
// the server stored it. Each window keeps its own connection throughout, as
// an open window does.
#include <gtest/gtest.h>

#include <QDialog>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "inpatient/admission_notice_window.h"
#include "inpatient/admission_registration_window.h"
#include "inpatient/bed_transfer_window.h"
#include "inpatient/charge_audit_window.h"
#include "inpatient/charge_checks.h"
#include "inpatient/charge_posting.h"
#include "inpatient/deposit_collection_window.h"
#include "inpatient/deposit_refund_window.h"
#include "inpatient/deposit_reminder_window.h"
#include "inpatient/discharge_notice_window.h"
#include "inpatient/discharge_registration_window.h"
#include "inpatient/inpatient_lock_window.h"
#include "inpatient/inpatient_unlock_window.h"
#include "inpatient/list_rows.h"
#include "inpatient/patient_lookup.h"
#include "inpatient/settlement_window.h"
#include "platform/odbc/odbc_result.h"
#include "platform/ui/form_loader.h"
#include "platform/ui/list_view.h"
#include "shared/outage.h"
#include "shared/write_action.h"
#include "tests/inpatient/deposit_windows_fixture.h"
#include "tests/support/focus_walk.h"
#include "tests/support/gui_test_app.h"

namespace {

using vx::test::Messages;

constexpr const char* kDone = "message:您好，数据处理完毕！谢谢！";
constexpr const char* kReturnDone = "message:您好，住院退药退费处理完毕！";
constexpr const char* kAccountingDone = "message:您好，住院费用核算处理完毕！谢谢！";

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
  // Presses `button` of `w`; the connection goes after the server committed
  // the save, before its answer came. With `stop` the server goes too and
  // stays stopped: the window cannot look, and the result is not known.
  void PressLosingCommit(vx::BusinessWindow& w, const char* button, bool stop = true) {
    vx::SetCommittedHook([&w, this, stop, once = true](vx::DatabaseRef& db) mutable {
      if (!once || &db != &w.database()) return false;
      once = false;
      EXPECT_TRUE(stop ? folder_.StopServer() : vx::test::LoseConnection(folder_, db));
      return true;
    });
    Click(w, button);
    vx::SetCommittedHook(nullptr);
  }
  // Presses `button` of `w`; the server stops as the save's commit is about
  // to be sent, so that it keeps nothing of the save, and stays stopped: the
  // window cannot look, and the result is not known.
  void PressLosingUnsentCommit(vx::BusinessWindow& w, const char* button) {
    vx::SetStatementObserver([this, once = true](std::string_view sent) mutable {
      if (!once || sent != "commit") return;
      once = false;
      EXPECT_TRUE(folder_.StopServer());
    });
    Click(w, button);
    vx::SetStatementObserver(nullptr);
  }
  // For each of `prescriptions` ("1", "2" ...) a processed prescription CFn
  // of ZY1 (dated in that order) with one posted treatment Tn of 30.00 at
  // 10.00.
  void PostTreatments(std::initializer_list<const char*> prescriptions) {
    for (const char* p : prescriptions) {
      const std::string rx = std::string("CF") + p, item = std::string("T") + p;
      Exec("insert into list_dzcf ([处方号],[住院号],[处方日期],[状态]) values ('" + rx + "','ZY1','2026-3-" + p +
           "','已处理')");
      Exec("insert into list_zyzljz ([住院治疗记帐号],[住院号],[状态]) values ('ZL" + std::string(p) +
           "','ZY1','已处理')");
      Exec("insert into list_zyzljz_grd ([住院治疗记帐号],[收费项目编号],[收费项目名称],[金额],[状态],[凭证单号]) "
           "values ('ZL" + std::string(p) + "','" + item + "','" + item + "名','30','记','" + rx + "')");
      Exec("insert into list_dzcf_grd ([处方号],[类型],[收费项目编号],[收费项目名称],[状态],[单价]) values ('" + rx +
           "','医疗','" + item + "','" + item + "名','记','10')");
    }
  }
  // A fee-accounting window for ZY1 that has accounted what was pending;
  // its return list then shows the prescription in `row` of 处方框.
  std::unique_ptr<vx::InpatientChargeAuditWindow> AccountedWindow() {
    vx::Globals().presetPatientNumber = "ZY1";
    auto w = std::make_unique<vx::InpatientChargeAuditWindow>();
    EXPECT_TRUE(w->create());
    Click(*w, "按钮5");
    EXPECT_EQ(Said(TakeMessages()).back(), kAccountingDone);
    FreeNumberLocks();
    return w;
  }
  static vx::ListView& ShowReturnList(vx::InpatientChargeAuditWindow& w, int row) {
    auto* prescriptions = vx::FindComponentAs<vx::ListView>(w.window(), "处方框");
    auto* returns = vx::FindComponentAs<vx::ListView>(w.window(), "退药框");
    EXPECT_TRUE(prescriptions && returns);
    prescriptions->selectRow(row);
    w.loadPrescriptionReturnList();
    return *returns;
  }
  // A treatment's charge line amount, as a number.
  double LineAmount(const std::string& item) {
    return vx::TextToNumber(Value("select [金额] from jcb_sf_zy where [收费项目]='" + item + "'", "金额"));
  }

  // The messages among what was shown (questions and errors left out).
  static Messages Said(const Messages& shown) {
    Messages said;
    for (const std::string& m : shown)
      if (m.rfind("message:", 0) == 0) said.push_back(m);
    return said;
  }
  static std::vector<std::string> Errors(const Messages& shown) {
    std::vector<std::string> errors;
    for (const std::string& m : shown)
      if (m.rfind("error:", 0) == 0) errors.push_back(m);
    return errors;
  }
  // The deposit receipts stored (as a count).
  std::string Receipts() {
    return Value("select count(*) as n from jcb_zy_yj where [描述] like '预收押金%'", "n");
  }

  // What a window shows when its save's result is not known.
  const Messages unsettled_{std::string("message:") + vx::kSaveUnsettledText};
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
// Every window reads before its save's transaction begins (the form's
// table, the number claim, the save's checks), and that read opens the lost
// connection again: these cases hold the window's save as a whole, not the
// begin's own question to the server, which they pass without; the begin is
// held by LostConnection.TheFirstSaveAfterAnIdleLossIsStored, whose
// transaction writes first.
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
    PressLosingCommit(w, "按钮5", stop);
  };
  vx::Globals().presetPatientNumber = "ZY1";
  {
    vx::DepositCollectionWindow w;
    processLosingCommit(w, "300", false);
    EXPECT_EQ(TakeMessages(), Messages{kDone});
    EXPECT_EQ(Count("list_yjsq"), "1");
    EXPECT_EQ(Receipts(), "1");
  }
  FreeNumberLocks();
  vx::DepositCollectionWindow w;
  processLosingCommit(w, "200", true);
  EXPECT_EQ(TakeMessages(), unsettled_);
  const std::string claimed = w.fieldText("押金收取号");
  EXPECT_EQ(w.fieldText("预收金额"), "200.00");
  ASSERT_TRUE(folder_.StartServer());
  Click(w, "按钮5");
  EXPECT_EQ(TakeMessages(), Messages{kDone});
  EXPECT_EQ(Count("list_yjsq"), "2");
  EXPECT_EQ(Receipts(), "2");
  EXPECT_EQ(Value("select [状态] from list_yjsq where [押金收取号]='" + claimed + "'", "状态"), "已处理");
  // The window went on to a new collection, as after any processing.
  EXPECT_NE(w.fieldText("押金收取号"), claimed);
}

// A window whose save's result was not known: the commit's answer was lost
// with the server. What it keeps, how it is saved, and where a processing
// shows: the document's table, the edited box (a column of the same name),
// and a query of one count n of what processing does besides the row.
struct UnknownResultWindow {
  const char* name;
  std::function<std::unique_ptr<vx::BusinessWindow>()> make;
  const char* preset;
  std::function<void(vx::BusinessWindow&)> fill;
  const char* hold;  // "" without 挂单
  const char* process;
  const char* fresh;  // 新建
  const char* close;  // 关闭
  const char* lookUp;  // the window's own lookup of ZY1: a picker's button, or 延续
  const char* processed;  // the message of a processing (and of a hold)
  const char* table;
  const char* edited;
  const char* effects;
};

const std::vector<UnknownResultWindow>& UnknownResultWindows() {
  static const std::vector<UnknownResultWindow> windows = {
      {"DepositCollection", Make<vx::DepositCollectionWindow>(), "ZY1",
       [](vx::BusinessWindow& w) { w.setFieldText("预收金额", "456.78"); }, "按钮4", "按钮5", "按钮2",
       "按钮1", "按钮7", kDone, "list_yjsq", "预收金额",
       "select count(*) as n from jcb_zy_yj where [描述] like '预收押金%' and [收押金金额]=456.78"},
      {"Settlement", Make<vx::SettlementWindow>(), "ZY1", nullptr, "", "按钮7", "按钮5", "按钮4", "按钮3",
       "message:您好，住院结账业务处理完毕！谢谢！", "list_sf_zy_jz", "实收总额",
       "select count(*) as n from jcb_zy_yj where [描述] like '住院结帐%' and [扣费金额]=100"},
      {"DischargeRegistration", Make<vx::DischargeRegistrationWindow>(), "",
       [](vx::BusinessWindow& w) { w.lookUpPatient("ZY1"); }, "按钮4", "按钮5", "按钮2", "按钮1", "按钮7", kDone,
       "list_cydj", "医生",
       "select count(*) as n from list_cytz,dx_bc where list_cytz.[状态]='已锁定' and "
       "dx_bc.[病床编号]='B12' and dx_bc.[状态]='空置状态'"},
  };
  return windows;
}

// The press that comes after "the result is not known yet", once the
// server is back.
enum class NextPress { HoldThenProcess, HoldEditThenProcess, New, EditThenProcess, LookUpAgain, Close };

const char* NextPressName(NextPress press) {
  switch (press) {
    case NextPress::HoldThenProcess: return "HoldThenProcess";
    case NextPress::HoldEditThenProcess: return "HoldEditThenProcess";
    case NextPress::New: return "New";
    case NextPress::EditThenProcess: return "EditThenProcess";
    case NextPress::LookUpAgain: return "LookUpAgain";
    case NextPress::Close: return "Close";
  }
  return "";
}

class APressAfterAnUnknownResult
    : public WindowOutage,
      public ::testing::WithParamInterface<std::tuple<size_t, NextPress>> {};

// Whatever is pressed first, the window looks, shows the document stored
// once as it was stored, and never answers "done" for work it did not do:
// a 处理 after a held save processes the held document, 新建 and a new
// lookup say that the document is stored (a cashier does not type it again),
// an edit made meanwhile is said not to be taken (and nothing is processed
// with it), and closing looks too (asking first while it cannot).
TEST_P(APressAfterAnUnknownResult, FindsTheDocumentFirstAndDoesOnlyWhatWasDone) {
  const UnknownResultWindow& c = UnknownResultWindows()[std::get<0>(GetParam())];
  const NextPress press = std::get<1>(GetParam());
  const bool held = press == NextPress::HoldThenProcess || press == NextPress::HoldEditThenProcess;
  if (held && !*c.hold) GTEST_SKIP() << "no 挂单";
  vx::Globals().presetPatientNumber = c.preset;
  const std::unique_ptr<vx::BusinessWindow> w = c.make();
  ASSERT_TRUE(w->create());
  if (c.fill) c.fill(*w);
  const std::string typed = w->fieldText(c.edited);
  TakeMessages();
  PressLosingCommit(*w, held ? c.hold : c.process);
  EXPECT_EQ(Said(TakeMessages()), unsettled_);
  const std::string number = w->fieldText(w->descriptor().numberField);
  const bool edited = press == NextPress::EditThenProcess || press == NextPress::HoldEditThenProcess;
  if (edited) w->setFieldText(c.edited, "99.00");
  if (press == NextPress::Close) {
    // While the result cannot be known the user is asked (no, here); the
    // close box asks as 关闭 does.
    w->window()->show();
    w->window()->close();
    EXPECT_EQ(TakeMessages(), Messages{std::string("confirm:") + vx::kCloseUnsettledText});
    EXPECT_TRUE(w->window()->isVisible());
  }
  ASSERT_TRUE(folder_.StartServer());

  switch (press) {
    case NextPress::HoldEditThenProcess:
      Click(*w, c.process);
      EXPECT_EQ(Said(TakeMessages()),
                (Messages{c.processed, std::string("message:") + vx::EditNotTakenText({c.edited})}));
      // The held document shows as it is stored, and waits to be processed.
      EXPECT_EQ(w->fieldText(c.edited), typed);
      EXPECT_EQ(Value(std::string("select [状态] from ") + c.table, "状态"), "未处理");
      break;
    case NextPress::Close:
      Click(*w, c.close);
      EXPECT_EQ(Said(TakeMessages()), Messages{c.processed});
      EXPECT_FALSE(w->window()->isVisible());
      break;
    case NextPress::HoldThenProcess: {
      Click(*w, c.process);
      const Messages said = Said(TakeMessages());
      ASSERT_FALSE(said.empty());
      EXPECT_EQ(said.back(), c.processed) << ::testing::PrintToString(said);
      break;
    }
    case NextPress::New:
      Click(*w, c.fresh);
      EXPECT_EQ(Said(TakeMessages()), Messages{c.processed});
      EXPECT_NE(w->fieldText(w->descriptor().numberField), number);
      break;
    case NextPress::EditThenProcess:
      Click(*w, c.process);
      EXPECT_EQ(Said(TakeMessages()),
                (Messages{c.processed, std::string("message:") + vx::EditNotTakenText({c.edited})}));
      EXPECT_EQ(Value(std::string("select [") + c.edited + "] as v from " + c.table, "v"), typed);
      break;
    case NextPress::LookUpAgain: {
      // The window's own lookup goes on after the stored document was shown
      // (and may say what it finds of the patient now): the patient is
      // looked up again, in a new document where the save moved on.
      pick_ = Value("select [ID] from list_zydj where [住院号]='ZY1'", "ID") + "|ZY1|";
      Click(*w, c.lookUp);
      const Messages said = Said(TakeMessages());
      ASSERT_FALSE(said.empty());
      EXPECT_EQ(said.front(), c.processed) << ::testing::PrintToString(said);
      EXPECT_EQ(w->fieldText(w->descriptor().patientField), "ZY1");
      EXPECT_EQ(w->lookedUpPatient(), "ZY1");
      break;
    }
  }
  EXPECT_EQ(Count(c.table), "1");
  if (press == NextPress::HoldEditThenProcess) {
    EXPECT_EQ(Value(c.effects, "n"), "0");
    return;
  }
  // Processed once: the row (a window that holds keeps a status), and what
  // processing does besides it.
  if (*c.hold) {
    EXPECT_EQ(Value(std::string("select [状态] from ") + c.table, "状态"), "已处理");
  }
  EXPECT_EQ(Value(c.effects, "n"), "1");
}

INSTANTIATE_TEST_SUITE_P(Windows, APressAfterAnUnknownResult,
                         ::testing::Combine(::testing::Range<size_t>(0, UnknownResultWindows().size()),
                                            ::testing::Values(NextPress::HoldThenProcess,
                                                              NextPress::HoldEditThenProcess, NextPress::New,
                                                              NextPress::EditThenProcess,
                                                              NextPress::LookUpAgain, NextPress::Close)),
                         [](const ::testing::TestParamInfo<std::tuple<size_t, NextPress>>& info) {
                           return std::string(UnknownResultWindows()[std::get<0>(info.param)].name) + "_" +
                                  NextPressName(std::get<1>(info.param));
                         });

// A save whose result was not known turned out not stored (another
// workstation removed what it wrote before the answer could come): 新建
// says so and keeps the document as it was typed, and the next 处理 stores
// it, once.
TEST_F(WindowOutage, ASaveFoundNotStoredIsSaidSoAndStoredByTheNextSave) {
  vx::Globals().presetPatientNumber = "ZY1";
  vx::DepositCollectionWindow w;
  ASSERT_TRUE(w.create());
  w.setFieldText("预收金额", "300");
  const std::string previewed = w.fieldText("押金收取号");
  TakeMessages();
  vx::SetCommittedHook([&w, this, once = true](vx::DatabaseRef& db) mutable {
    if (!once || &db != &w.database()) return false;
    once = false;
    Exec("delete from list_yjsq");
    Exec("delete from jcb_zy_yj where [描述] like '预收押金%'");
    EXPECT_TRUE(folder_.StopServer());
    return true;
  });
  Click(w, "按钮5");
  vx::SetCommittedHook(nullptr);
  EXPECT_EQ(Said(TakeMessages()), unsettled_);
  ASSERT_TRUE(folder_.StartServer());

  Click(w, "按钮2");
  EXPECT_EQ(Said(TakeMessages()), Messages{std::string("message:") + vx::kEarlierSaveNotStoredText});
  EXPECT_EQ(w.fieldText("预收金额"), "300.00");
  EXPECT_EQ(w.fieldText("押金收取号"), previewed);
  EXPECT_EQ(Count("list_yjsq"), "0");
  FreeNumberLocks();
  Click(w, "按钮5");
  EXPECT_EQ(Said(TakeMessages()), Messages{kDone});
  EXPECT_EQ(Count("list_yjsq"), "1");
  EXPECT_EQ(Receipts(), "1");
}

// A hold whose result was not known, found stored by the next press of
// 挂单, leaves the window showing the document as it is stored: nothing
// counts as typed any more, and Esc closes the window, as after a hold
// answered at once. An edit made meanwhile is put back and said not taken.
TEST_F(WindowOutage, AHoldFoundStoredLeavesNothingTypedForEsc) {
  vx::Globals().presetPatientNumber = "ZY1";
  for (const bool edit : {false, true}) {
    SCOPED_TRACE(edit ? "edited, then held again" : "held again");
    vx::DepositCollectionWindow w;
    ASSERT_TRUE(w.create());
    QWidget* window = w.window();
    ASSERT_TRUE(vx::testing::ShowActive(window));
    w.setFieldText("预收金额", "456.78");
    TakeMessages();
    PressLosingCommit(w, "按钮4");
    EXPECT_EQ(Said(TakeMessages()), unsettled_);
    if (edit) w.setFieldText("预收金额", "99.00");
    ASSERT_TRUE(folder_.StartServer());
    Click(w, "按钮4");
    Messages held{kDone};
    if (edit) held.push_back(std::string("message:") + vx::EditNotTakenText({"预收金额"}));
    EXPECT_EQ(Said(TakeMessages()), held);
    EXPECT_EQ(w.fieldText("预收金额"), "456.78");
    EXPECT_TRUE(vx::testing::TypeIntoFocus(Qt::Key_Escape));
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(TakeMessages(), Messages{});
    window->hide();
    EXPECT_EQ(Count("list_yjsq"), edit ? "2" : "1");
    FreeNumberLocks();
  }
}

// A look for a save whose result was not known that fails on a reached
// server (its table is renamed away) shows the driver's error and that the
// result is still not known, not that the database cannot be reached, and
// the save stays unsettled: once the table
// is back the next press finds the document stored, once. A new document is
// looked for by the row it was inserted in, a stored one by what its save
// wrote.
TEST_F(WindowOutage, ALookThatFailsSaysWhyAndLooksAgainAtTheNextPress) {
  vx::Globals().presetPatientNumber = "ZY1";
  for (const bool heldFirst : {false, true}) {
    SCOPED_TRACE(heldFirst ? "a held document processed" : "a new document processed");
    Exec("delete from list_yjsq");
    vx::DepositCollectionWindow w;
    ASSERT_TRUE(w.create());
    w.setFieldText("预收金额", "300");
    if (heldFirst) Click(w, "按钮4");
    FreeNumberLocks();
    TakeMessages();
    PressLosingCommit(w, "按钮5");
    EXPECT_EQ(Said(TakeMessages()), unsettled_);
    ASSERT_TRUE(folder_.StartServer());
    // The server kept it.
    EXPECT_EQ(Count("list_yjsq"), "1");
    Exec("alter table list_yjsq rename to list_yjsq_away");
    Click(w, "按钮5");
    std::string why;
    for (const auto& e : port_.entries)
      if (e.what == "error") why += e.details;
    const Messages shown = TakeMessages();
    Exec("alter table list_yjsq_away rename to list_yjsq");
    EXPECT_EQ(Said(shown), unsettled_);
    EXPECT_EQ(Errors(shown).size(), 1u) << ::testing::PrintToString(shown);
    EXPECT_NE(why.find("list_yjsq"), std::string::npos) << why;
    Click(w, "按钮5");
    EXPECT_EQ(Said(TakeMessages()), Messages{kDone});
    EXPECT_EQ(Value("select count(*) as n from list_yjsq where [状态]='已处理'", "n"), "1");
    EXPECT_EQ(Count("list_yjsq"), "1");
  }
}

// A role whose number group has no serial row: its numbers repeat. A
// collection the server did not keep, pressed while the server was away, is
// not taken for another workstation's collection stored since under the
// same number: the same save, pressed again, stores it.
TEST_F(WindowOutage, ASaveNotKeptIsNotTakenForAnotherOfItsRepeatingNumber) {
  Exec("insert into system_password ([登陆名],[角色策略]) values ('tester','收费员')");
  Exec("insert into setup_biaodan_z_js ([角色策略],[业务名称],[分组号]) values ('收费员','押金收取','B')");
  vx::Globals().presetPatientNumber = "ZY1";
  vx::DepositCollectionWindow w;
  ASSERT_TRUE(w.create());
  w.setFieldText("预收金额", "300");
  TakeMessages();
  PressLosingUnsentCommit(w, "按钮5");
  EXPECT_EQ(Said(TakeMessages()), unsettled_);
  ASSERT_TRUE(folder_.StartServer());
  ASSERT_EQ(Count("list_yjsq"), "0");
  FreeNumberLocks();
  {
    vx::DepositCollectionWindow other;
    ASSERT_TRUE(other.create());
    other.setFieldText("预收金额", "500");
    Click(other, "按钮5");
    EXPECT_EQ(Said(TakeMessages()), Messages{kDone});
  }
  ASSERT_EQ(Value("select [押金收取号] from list_yjsq", "押金收取号"), w.fieldText("押金收取号"));
  FreeNumberLocks();
  Click(w, "按钮5");
  EXPECT_EQ(Said(TakeMessages()), Messages{kDone});
  EXPECT_EQ(Count("list_yjsq"), "2");
  EXPECT_EQ(Value("select count(*) as n from list_yjsq where [预收金额]='300.00'", "n"), "1");
}

// The drug return looks for what it wrote, as every save does: a return
// whose commit lost its answer is found returned and said so; when the
// server could not be reached to look, the next press finds its own return
// and says it is done, never that another workstation changed the item.
TEST_F(WindowOutage, ADrugReturnWhoseCommitLostItsAnswerIsFoundReturned) {
  NumberedForm("住院费用核算", "list_sf_zy_hs", "HS", "list_sf_zy_hs_grd");
  PostTreatments({"1", "2"});
  const std::unique_ptr<vx::InpatientChargeAuditWindow> accounted = AccountedWindow();
  vx::InpatientChargeAuditWindow& w = *accounted;
  w.lookUpPatient("ZY1");
  auto* prescriptions = vx::FindComponentAs<vx::ListView>(w.window(), "处方框");
  auto* returns = vx::FindComponentAs<vx::ListView>(w.window(), "退药框");
  ASSERT_TRUE(prescriptions && returns);
  ASSERT_EQ(prescriptions->rowCount(), 2);
  auto returnedRows = [&] { return Value("select count(*) as n from list_sf_zy_hs_grd where [状态]='退'", "n"); };
  auto shownState = [&] { return returns->cellText(0, returns->columnByTitle("状态")); };

  // The server stays: the return is looked for at once.
  prescriptions->selectRow(0);
  w.loadPrescriptionReturnList();
  ASSERT_EQ(returns->rowCount(), 1);
  TakeMessages();
  PressLosingCommit(w, "按钮8", false);
  EXPECT_EQ(Said(TakeMessages()), Messages{kReturnDone});
  EXPECT_EQ(shownState(), "退");
  EXPECT_EQ(returnedRows(), "1");

  // The server went with the answer: the next press looks first.
  prescriptions->selectRow(1);
  w.loadPrescriptionReturnList();
  ASSERT_EQ(returns->rowCount(), 1);
  TakeMessages();
  PressLosingCommit(w, "按钮8");
  EXPECT_EQ(Said(TakeMessages()), unsettled_);
  ASSERT_TRUE(folder_.StartServer());
  Click(w, "按钮8");
  EXPECT_EQ(Said(TakeMessages()), Messages{kReturnDone});
  EXPECT_EQ(shownState(), "退");
  EXPECT_EQ(returnedRows(), "2");
  EXPECT_EQ(vx::TextToNumber(Value("select sum([金额]) as n from jcb_sf_zy where [收费类型]='医疗'", "n")), 0);
}

// A return the server did not keep is not taken for another return of its
// lines: neither for this window's earlier return of part of a line, nor for
// another workstation's return of the same line made while this one's result
// was not known. The press that looks returns what is left, once, or says
// that the line changed.
TEST_F(WindowOutage, AReturnTheServerDidNotKeepIsNotTakenForAnotherReturnOfItsLines) {
  NumberedForm("住院费用核算", "list_sf_zy_hs", "HS", "list_sf_zy_hs_grd");
  PostTreatments({"1", "2"});
  const std::unique_ptr<vx::InpatientChargeAuditWindow> accounted = AccountedWindow();
  vx::InpatientChargeAuditWindow& w = *accounted;
  w.lookUpPatient("ZY1");

  // T1: 1 of its 3 is returned and stored, the 2 left are not kept.
  vx::ListView& returns = ShowReturnList(w, 0);
  ASSERT_EQ(returns.rowCount(), 1);
  vx::SetQuantityInput([](const std::string&, const std::string&, double) { return 1.0; });
  returns.selectRow(0);
  w.askReturnQuantity();
  vx::SetQuantityInput(nullptr);
  TakeMessages();
  Click(w, "按钮8");
  ASSERT_EQ(Said(TakeMessages()), Messages{kReturnDone});
  ASSERT_EQ(LineAmount("T1"), 20);
  ShowReturnList(w, 0);
  ASSERT_EQ(vx::CellByCaption(returns, 0, "数量"), "2");
  TakeMessages();
  PressLosingUnsentCommit(w, "按钮8");
  EXPECT_EQ(Said(TakeMessages()), unsettled_);
  ASSERT_TRUE(folder_.StartServer());
  ASSERT_EQ(LineAmount("T1"), 20);
  Click(w, "按钮8");
  EXPECT_EQ(Said(TakeMessages()), Messages{kReturnDone});
  EXPECT_EQ(LineAmount("T1"), 0);

  // T2: the same return list here and on another workstation; this one's
  // return is not kept, the other's is stored meanwhile.
  ShowReturnList(w, 1);
  vx::Globals().presetPatientNumber = "ZY1";
  vx::InpatientChargeAuditWindow other;
  ASSERT_TRUE(other.create());
  ShowReturnList(other, 1);
  TakeMessages();
  PressLosingUnsentCommit(w, "按钮8");
  EXPECT_EQ(Said(TakeMessages()), unsettled_);
  ASSERT_TRUE(folder_.StartServer());
  Click(other, "按钮8");
  ASSERT_EQ(Said(TakeMessages()), Messages{kReturnDone});
  ASSERT_EQ(LineAmount("T2"), 0);
  Click(w, "按钮8");
  EXPECT_EQ(Said(TakeMessages()), Messages{"message:" + vx::ChargeLineChangedText("T2", "T2名")});
  EXPECT_EQ(LineAmount("T2"), 0);
}

// A return stored with its answer lost is found stored after another
// workstation returned more of the same line: the line keeps the mark of
// each return, so the next press says done and does not return again.
TEST_F(WindowOutage, AReturnStoredWithItsAnswerLostIsFoundAfterAnotherReturnOfItsLine) {
  NumberedForm("住院费用核算", "list_sf_zy_hs", "HS", "list_sf_zy_hs_grd");
  PostTreatments({"1"});
  const std::unique_ptr<vx::InpatientChargeAuditWindow> accounted = AccountedWindow();
  vx::InpatientChargeAuditWindow& w = *accounted;
  w.lookUpPatient("ZY1");
  vx::SetQuantityInput([](const std::string&, const std::string&, double) { return 1.0; });
  vx::ListView& returns = ShowReturnList(w, 0);
  ASSERT_EQ(returns.rowCount(), 1);
  returns.selectRow(0);
  w.askReturnQuantity();
  TakeMessages();
  PressLosingCommit(w, "按钮8");
  EXPECT_EQ(Said(TakeMessages()), unsettled_);
  ASSERT_TRUE(folder_.StartServer());
  ASSERT_EQ(LineAmount("T1"), 20);

  vx::Globals().presetPatientNumber = "ZY1";
  vx::InpatientChargeAuditWindow other;
  ASSERT_TRUE(other.create());
  vx::ListView& otherReturns = ShowReturnList(other, 0);
  ASSERT_EQ(vx::CellByCaption(otherReturns, 0, "数量"), "2");
  otherReturns.selectRow(0);
  other.askReturnQuantity();
  vx::SetQuantityInput(nullptr);
  TakeMessages();
  Click(other, "按钮8");
  ASSERT_EQ(Said(TakeMessages()), Messages{kReturnDone});
  ASSERT_EQ(LineAmount("T1"), 10);

  Click(w, "按钮8");
  EXPECT_EQ(Said(TakeMessages()), Messages{kReturnDone});
  EXPECT_EQ(vx::CellByCaption(returns, 0, "状态"), "退");
  EXPECT_EQ(LineAmount("T1"), 10);
  EXPECT_EQ(Value("select count(*) as n from list_sf_zy_hs_grd where [状态]='退'", "n"), "1");
}

// A window's list read again while the server goes away keeps the rows it
// showed: the server stops as the return list's own statement goes out, and
// the window says only that the database cannot be reached.
TEST_F(WindowOutage, AListReadAgainDuringAnOutageKeepsItsRows) {
  NumberedForm("住院费用核算", "list_sf_zy_hs", "HS", "list_sf_zy_hs_grd");
  PostTreatments({"1"});
  const std::unique_ptr<vx::InpatientChargeAuditWindow> w = AccountedWindow();
  w->lookUpPatient("ZY1");
  vx::ListView& returns = ShowReturnList(*w, 0);
  ASSERT_EQ(returns.rowCount(), 1);
  TakeMessages();
  vx::SetStatementObserver([this, once = true](std::string_view sent) mutable {
    if (!once || sent.find("jcb_sf_zy") == std::string_view::npos) return;
    once = false;
    EXPECT_TRUE(folder_.StopServer());
  });
  ShowReturnList(*w, 0);
  vx::SetStatementObserver(nullptr);
  EXPECT_EQ(Said(TakeMessages()), Messages{std::string("message:") + vx::kDatabaseUnreachableText});
  ASSERT_EQ(returns.rowCount(), 1);
  EXPECT_EQ(vx::CellByCaption(returns, 0, "收费项目编号"), "T1");
  EXPECT_EQ(vx::CellByCaption(returns, 0, "数量"), "3");
}

// A lookup of another patient that the server leaves half-way shows
// nothing of the patient shown before beside the new number: the name and
// the discharge notice it could not read are empty, not the earlier
// patient's.
TEST_F(WindowOutage, ALookupOfAnotherPatientCutShortShowsNothingOfTheOneBefore) {
  Registration("ZY4", "已处理", "", "MZ4", "钱七");
  vx::Globals().presetPatientNumber = "ZY1";
  vx::DepositRefundWindow w;
  ASSERT_TRUE(w.create());
  ASSERT_EQ(w.fieldText("病人姓名"), "张三");
  ASSERT_EQ(w.fieldText("出院通知号"), "CT1");
  TakeMessages();
  // The server goes after the registration gate's read, the first that
  // names ZY4.
  vx::SetStatementObserver([this, reads = 0](std::string_view sent) mutable {
    if (sent.find("ZY4") != std::string_view::npos && ++reads == 2) EXPECT_TRUE(folder_.StopServer());
  });
  w.lookUpPatient("ZY4");
  vx::SetStatementObserver(nullptr);
  EXPECT_EQ(Said(TakeMessages()), Messages{std::string("message:") + vx::kDatabaseUnreachableText});
  EXPECT_EQ(w.fieldText("住院号"), "ZY4");
  EXPECT_EQ(w.fieldText("病人姓名"), "");
  EXPECT_EQ(w.fieldText("出院通知号"), "");
}

// 住院费用核算 has two saves, the accounting (按钮5) and the drug return
// (按钮8). One of them that the server did not keep, pressed while the
// server was away, is said not stored when the other is pressed, which does
// nothing (the lists stay as they are); the same save pressed again then
// stores it, once. The parameter is the save pressed first.
class TheOtherSaveOfTheWindow : public WindowOutage, public ::testing::WithParamInterface<const char*> {};

TEST_P(TheOtherSaveOfTheWindow, SaysThatTheEarlierOneWasNotStored) {
  const std::string first = GetParam();
  const bool accountingFirst = first == "按钮5";
  NumberedForm("住院费用核算", "list_sf_zy_hs", "HS", "list_sf_zy_hs_grd");
  // T1 accounted, T2 posted since: the window lists T2 to account and T1 to
  // return.
  PostTreatments({"1"});
  const std::unique_ptr<vx::InpatientChargeAuditWindow> accounted = AccountedWindow();
  vx::InpatientChargeAuditWindow& w = *accounted;
  PostTreatments({"2"});
  w.lookUpPatient("ZY1");
  vx::ListView& returns = ShowReturnList(w, 0);
  auto* accounting = vx::FindComponentAs<vx::ListView>(w.window(), "清单框");
  ASSERT_TRUE(accounting);
  ASSERT_EQ(returns.rowCount(), 1);
  ASSERT_EQ(accounting->rowCount(), 1);
  TakeMessages();
  PressLosingUnsentCommit(w, first.c_str());
  EXPECT_EQ(Said(TakeMessages()), unsettled_);
  ASSERT_TRUE(folder_.StartServer());

  Click(w, accountingFirst ? "按钮8" : "按钮5");
  EXPECT_EQ(Said(TakeMessages()), Messages{std::string("message:") + vx::kEarlierSaveNotStoredText});
  EXPECT_EQ(Count("list_sf_zy_hs"), "1");
  EXPECT_EQ(LineAmount("T1"), 30);
  EXPECT_EQ(returns.rowCount(), 1);
  EXPECT_EQ(accounting->rowCount(), 1);

  FreeNumberLocks();
  Click(w, first.c_str());
  EXPECT_EQ(Said(TakeMessages()), Messages{accountingFirst ? kAccountingDone : kReturnDone});
  EXPECT_EQ(Count("list_sf_zy_hs"), accountingFirst ? "2" : "1");
  EXPECT_EQ(LineAmount("T1"), accountingFirst ? 30 : 0);
}

INSTANTIATE_TEST_SUITE_P(Saves, TheOtherSaveOfTheWindow, ::testing::Values("按钮8", "按钮5"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param) == "按钮5" ? "AccountingFirst" : "ReturnFirst";
                         });

}  // namespace
