// The business window's document lifecycle through a small fixture window:
// a form "测试通知" stored in the admission notices' table, with a number,
// a status list, a date, two texts, an amount, the operator and a 住院号
// field for the registration gate. Runs on the engine chosen by
// VX_TEST_ENGINE.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>
#include <cstdlib>

#include "inpatient/business_window.h"
#include "platform/ui/date_box.h"
#include "shared/busy_window.h"
#include "shared/sql_operations.h"
#include "shared/sql_text.h"
#include "shared/write_action.h"
#include "tests/inpatient/window_test_fixture.h"
#include "tests/support/answer_matchers.h"
#include "tests/support/focus_walk.h"
#include "tests/support/gui_test_app.h"
#include "tests/support/stderr_message_port.h"

namespace {

constexpr const char* kForm = "测试通知";
constexpr const char* kProcessedText = "您好，数据处理完毕！谢谢！";
constexpr const char* kHeldText = "您好，数据保存完毕！谢谢！";
constexpr const char* kPrintRefusal = "您好，此测试业务未保存或未处理！不能打印，谢谢！";

vx::BusinessWindowDescriptor FixtureDescriptor() {
  vx::BusinessWindowDescriptor d;
  d.formName = kForm;
  d.formFile = std::string(std::getenv("VX_SOURCE_DIR")) +
               "/tests/inpatient/fixtures/BusinessFixtureWindow.ui";
  d.numberField = "测试号";
  d.numberColumn = "住院通知号";
  d.statusField = "状态";
  d.operatorField = "操作人";
  d.usesAmounts = true;
  d.amountFields = {"预计住院费用"};
  d.patientField = "住院号";
  d.editRange = {401002, 401005};
  d.comboRange = {501001, 501001};
  d.dateRange = {601001, 601001};
  d.required = {{"测试号", "您好，测试号不能为空，请重新核对！谢谢！"},
                {"门诊号", "您好，门诊号不能为空，请重新核对！谢谢！"}};
  d.refusalBefore = "您好，此测试业务";
  d.refusalAfter = "不能重复处理！谢谢！";
  d.columns = {{"住院通知号", vx::ColumnSource::Number, ""},
               {"状态", vx::ColumnSource::Status, ""},
               {"通知日期", vx::ColumnSource::Field, "通知日期"},
               {"门诊号", vx::ColumnSource::Field, "门诊号"},
               {"操作人", vx::ColumnSource::LoginName, ""},
               {"病人姓名", vx::ColumnSource::Field, "病人姓名"},
               {"预计住院费用", vx::ColumnSource::Field, "预计住院费用"}};
  d.processedMessage = kProcessedText;
  d.heldMessage = kHeldText;
  d.printRefusal = kPrintRefusal;
  return d;
}

// The fixture window counts its side effects and the patients it found. Its
// side effect writes a row (its document's number) into `sideEffectTable`.
class FixtureWindow : public vx::BusinessWindow {
 public:
  explicit FixtureWindow(vx::BusinessWindowDescriptor d = FixtureDescriptor())
      : BusinessWindow(std::move(d)) {}
  int sideEffects = 0;
  std::string sideEffectTable = "system_info";
  std::vector<std::string> found;

 protected:
  vx::WriteStep applySideEffects() override {
    ++sideEffects;
    return vx::WriteStep::Written(
        vx::InsertRecord(database(), sideEffectTable,
                         "([项目],[项目值]) values ('side'," + vx::Quote(fieldText("测试号")) +
                             ")") == 1);
  }
  bool patientFound(const std::string& patient) override {
    found.push_back(patient);
    return true;
  }
};

class BusinessWindowTest : public vx::test::WindowDatabase {
 protected:
  void SetUp() override {
    WindowDatabase::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    NumberedForm("测试通知", "list_zytz", "CS");
    Exec("insert into setup_biaodan ([表单名称],[库],[表]) values ('住院登记','list_zydj','')");
    InstallWindowStubs();
    RecordPrints();
  }
  std::string Serial() { return Value("select * from setup_biaodan where [表单名称]='测试通知'", "流水"); }
  std::string Row(const std::string& number, const std::string& column) {
    return Value("select * from list_zytz where [住院通知号]='" + number + "'", column);
  }
  std::string Count() { return Value("select count(*) as n from list_zytz", "n"); }
  // The numbers the side effects were written for, in order.
  std::vector<std::string> SideEffectRows() {
    std::vector<std::string> out;
    vx::QueryResult r =
        vx::test::Reached(vx::RunQuery(db_, "select * from system_info where [项目]='side' order by [ID]"));
    for (r.moveFirst(); !r.atEnd(); r.moveNext()) out.push_back(r.text("项目值"));
    return out;
  }
  std::string IdOf(const std::string& number) { return Row(number, "ID"); }

  void Fill(FixtureWindow& w) {
    w.setFieldText("门诊号", "MZ001");
    w.setFieldText("病人姓名", "王五");
    w.setFieldText("预计住院费用", "12.3");
  }

};

using Messages = std::vector<std::string>;

TEST_F(BusinessWindowTest, NumberIsPreviewedAtResetAndClaimedAtTheFirstSave) {
  FixtureWindow w;
  ASSERT_TRUE(w.create());
  const std::string preview = w.fieldText("测试号");
  EXPECT_EQ(preview, "CS2603050001");
  EXPECT_EQ(Serial(), "1");  // previewing writes nothing
  EXPECT_EQ(w.fieldText("状态"), "未处理");
  EXPECT_EQ(w.fieldText("操作人"), "tester");
  EXPECT_EQ(w.fieldText("预计住院费用"), "0.00");
  EXPECT_EQ(vx::Globals().documentStored, 0);

  // Another workstation claims the previewed number first.
  Exec("update setup_biaodan set [流水]='2' where [表单名称]='测试通知'");
  Fill(w);
  Click(w, "按钮4");  // 挂单
  EXPECT_EQ(TakeMessages(), Messages{std::string("message:") + kHeldText});
  const std::string claimed = w.fieldText("测试号");
  EXPECT_EQ(claimed, "CS2603050002");
  EXPECT_EQ(Serial(), "3");
  EXPECT_EQ(vx::Globals().documentStored, 1);
  EXPECT_EQ(Row(claimed, "状态"), "未处理");
  EXPECT_EQ(Row(claimed, "通知日期"), "2026-3-5");
  EXPECT_EQ(Row(claimed, "操作人"), "tester");
  EXPECT_EQ(Row(claimed, "预计住院费用"), "12.30");  // rounded before the save
  EXPECT_EQ(w.fieldText("预计住院费用"), "12.30");
  EXPECT_TRUE(vx::FindComponent(w.window(), "按钮4")->isEnabled());  // busy window gone
  EXPECT_EQ(vx::OpenBusyWindow(), nullptr);

  // Holding again updates the same row; no second number is claimed.
  w.setFieldText("病人姓名", "王五'二");
  w.setFieldText("预计住院费用", "");
  Click(w, "按钮4");
  EXPECT_EQ(TakeMessages(), Messages{std::string("message:") + kHeldText});
  EXPECT_EQ(Count(), "1");
  EXPECT_EQ(Serial(), "3");
  EXPECT_EQ(Row(claimed, "病人姓名"), "王五'二");
  EXPECT_EQ(Row(claimed, "预计住院费用"), "0.00");
  // Unchanged values: still a save, also where the engine counts only changed rows.
  Click(w, "按钮4");
  EXPECT_EQ(TakeMessages(), Messages{std::string("message:") + kHeldText});
  EXPECT_EQ(w.sideEffects, 0);  // holding has none
}

TEST_F(BusinessWindowTest, NewHoldReopenProcessAndASecondProcessChangesNothing) {
  FixtureWindow w;
  ASSERT_TRUE(w.create());
  Fill(w);
  Click(w, "按钮6");  // 打印 of a new document
  EXPECT_EQ(TakeMessages(), Messages{std::string("message:") + kPrintRefusal});
  Click(w, "按钮4");
  const std::string number = w.fieldText("测试号");
  TakeMessages();
  Click(w, "按钮6");
  EXPECT_EQ(printed_, std::vector<std::string>{"测试通知|" + number});

  Click(w, "按钮2");  // 新建
  EXPECT_EQ(vx::Globals().documentStored, 0);
  EXPECT_EQ(w.fieldText("门诊号"), "");
  EXPECT_EQ(w.fieldText("测试号"), "CS2603050002");

  // Nothing chosen in the picker: the window stays as it was.
  for (const char* nothing : {"", "0|||", "-1|x|y", "0"}) {
    pick_ = nothing;
    Click(w, "按钮3");
    EXPECT_EQ(w.fieldText("测试号"), "CS2603050002") << nothing;
    EXPECT_EQ(vx::Globals().documentStored, 0) << nothing;
  }
  // An ID without a number loads nothing and leaves the number empty.
  pick_ = IdOf(number) + "||";
  Click(w, "按钮3");
  EXPECT_EQ(w.fieldText("测试号"), "");
  EXPECT_EQ(w.fieldText("门诊号"), "");
  EXPECT_EQ(vx::Globals().documentStored, 0);

  pick_ = IdOf(number) + "|" + number + "|王五|";
  Click(w, "按钮3");  // 打开
  EXPECT_EQ(picked_.back(), kForm);
  EXPECT_EQ(vx::Globals().documentStored, 1);
  EXPECT_EQ(w.fieldText("测试号"), number);
  EXPECT_EQ(w.fieldText("门诊号"), "MZ001");
  EXPECT_EQ(w.fieldText("病人姓名"), "王五");
  EXPECT_EQ(w.fieldText("状态"), "未处理");
  EXPECT_EQ(w.fieldText("预计住院费用"), "12.30");

  Click(w, "按钮5");  // 处理
  EXPECT_EQ(TakeMessages(), Messages{std::string("message:") + kProcessedText});
  EXPECT_EQ(w.sideEffects, 1);
  EXPECT_EQ(Row(number, "状态"), "已处理");
  EXPECT_EQ(Count(), "1");
  // Processing starts a new document.
  EXPECT_EQ(vx::Globals().documentStored, 0);
  EXPECT_EQ(w.fieldText("测试号"), "CS2603050002");
  EXPECT_EQ(w.fieldText("门诊号"), "");
  Click(w, "按钮6");
  EXPECT_EQ(TakeMessages(), Messages{std::string("message:") + kPrintRefusal});

  // Opened again, the processed document is refused and nothing changes.
  Click(w, "按钮3");
  EXPECT_EQ(w.fieldText("状态"), "已处理");
  for (const char* button : {"按钮5", "按钮4"}) {
    if (std::string(button) == "按钮4") Click(w, "按钮3");  // 处理 reset the window
    Click(w, button);
    EXPECT_EQ(TakeMessages(), Messages{"message:您好，此测试业务已处理不能重复处理！谢谢！"});
    EXPECT_EQ(w.sideEffects, 1);
    EXPECT_EQ(Row(number, "状态"), "已处理");
  }
  EXPECT_EQ(Serial(), "2");
}

TEST_F(BusinessWindowTest, DocumentProcessedElsewhereIsNotProcessedAgain) {
  FixtureWindow w;
  ASSERT_TRUE(w.create());
  Fill(w);
  Click(w, "按钮4");
  const std::string number = w.fieldText("测试号");
  TakeMessages();
  // Another workstation processes it while this window still shows 未处理.
  Exec("update list_zytz set [状态]='已处理',[病人姓名]='别处' where [住院通知号]='" + number + "'");
  pick_ = IdOf(number) + "|" + number + "|";
  for (const char* button : {"按钮4", "按钮5"}) {
    Click(w, "按钮3");
    w.setFieldText("状态", "未处理");  // as shown before the other save
    Click(w, button);
    EXPECT_EQ(TakeMessages(), Messages{"message:您好，此测试业务已处理不能重复处理！谢谢！"})
        << button;
    EXPECT_EQ(w.sideEffects, 0);
    EXPECT_EQ(Row(number, "状态"), "已处理");
    EXPECT_EQ(Row(number, "病人姓名"), "别处");
  }
}

TEST_F(BusinessWindowTest, FailedWriteStopsTheSaveWithoutSideEffectsOrSuccess) {
  // The first save's insert fails: no number is shown as stored, the
  // document stays new and in the window.
  {
    FixtureWindow w;
    ASSERT_TRUE(w.create());
    const std::string preview = w.fieldText("测试号");
    Exec("update setup_biaodan set [库]='list_missing' where [表单名称]='测试通知'");
    Fill(w);
    Click(w, "按钮5");
    std::vector<std::string> shown = TakeMessages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("error:", 0), 0u) << shown[0];
    EXPECT_EQ(w.sideEffects, 0);
    EXPECT_EQ(vx::Globals().documentStored, 0);
    EXPECT_EQ(w.fieldText("测试号"), preview);
    EXPECT_EQ(w.fieldText("门诊号"), "MZ001");  // not reset: nothing typed is lost
    EXPECT_TRUE(vx::FindComponent(w.window(), "按钮5")->isEnabled());
    EXPECT_EQ(vx::OpenBusyWindow(), nullptr);
  }
  // A stored document's update fails. (The number lock's lease of the claim
  // above is let go, so that the next claim need not wait it out.)
  Exec("update setup_biaodan set [库]='list_zytz',[获取时间]='' where [表单名称]='测试通知'");
  FixtureWindow w;
  ASSERT_TRUE(w.create());
  Fill(w);
  Click(w, "按钮4");
  const std::string number = w.fieldText("测试号");
  TakeMessages();
  Exec("update setup_biaodan set [库]='list_missing' where [表单名称]='测试通知'");
  Click(w, "按钮5");
  std::vector<std::string> shown = TakeMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].rfind("error:", 0), 0u) << shown[0];
  EXPECT_EQ(w.sideEffects, 0);
  EXPECT_EQ(vx::Globals().documentStored, 1);
  EXPECT_EQ(w.fieldText("测试号"), number);
  EXPECT_EQ(Row(number, "状态"), "未处理");
}

TEST_F(BusinessWindowTest, AFailedSideEffectStoresNothingAndKeepsTheFields) {
  // The document is written as processed, then its side effect fails: the
  // whole save is undone (no document, no serial used), the failure is shown
  // once, and the window keeps what was typed. Pressed again once the fault
  // is gone, the document and its side effect are stored once.
  FixtureWindow w;
  ASSERT_TRUE(w.create());
  const std::string preview = w.fieldText("测试号");
  Fill(w);
  w.sideEffectTable = "no_such_table";
  Click(w, "按钮5");
  const Messages shown = TakeMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].rfind("error:", 0), 0u) << shown[0];
  EXPECT_EQ(w.sideEffects, 1);
  EXPECT_EQ(Count(), "0");
  EXPECT_EQ(Serial(), "1");
  EXPECT_EQ(vx::Globals().documentStored, 0);
  EXPECT_EQ(w.fieldText("测试号"), preview);
  EXPECT_EQ(w.fieldText("状态"), "未处理");
  EXPECT_EQ(w.fieldText("门诊号"), "MZ001");
  EXPECT_EQ(vx::OpenBusyWindow(), nullptr);

  FreeNumberLocks();
  w.sideEffectTable = "system_info";
  Click(w, "按钮5");
  EXPECT_EQ(TakeMessages(), Messages{std::string("message:") + kProcessedText});
  EXPECT_EQ(Count(), "1");
  EXPECT_EQ(Row(preview, "状态"), "已处理");
  EXPECT_EQ(SideEffectRows(), std::vector<std::string>{preview});
  EXPECT_EQ(Serial(), "2");
}

// Two workstations claim numbers for one form; the first one's save outlasts
// the number lock's lease, so the second claims the same serial and stores
// its document first. The first save finds its serial moved on, is undone
// and stores under a new number: no number is stored twice.
TEST_F(BusinessWindowTest, ASaveThatOutlastsTheLeaseStoresUnderANewNumber) {
  FixtureWindow first;
  ASSERT_TRUE(first.create());
  Fill(first);
  FixtureWindow second;  // its own connection: another workstation
  ASSERT_TRUE(second.create());
  Fill(second);
  second.setFieldText("病人姓名", "赵六");
  bool overtaken = false;
  vx::SetWriteActionHook([&](vx::DatabaseRef& db) {
    if (overtaken || &db != &first.database()) return;
    overtaken = true;
    FreeNumberLocks();  // the first claim's lease ran out
    Click(second, "按钮5");
    FreeNumberLocks();
  });
  Click(first, "按钮5");
  vx::SetWriteActionHook(nullptr);
  ASSERT_TRUE(overtaken);
  EXPECT_EQ(TakeMessages(), (Messages{std::string("message:") + kProcessedText,
                                      std::string("message:") + kProcessedText}));
  EXPECT_EQ(Count(), "2");
  EXPECT_EQ(Row("CS2603050001", "病人姓名"), "赵六");
  EXPECT_EQ(Row("CS2603050002", "病人姓名"), "王五");
  EXPECT_EQ(SideEffectRows(), (std::vector<std::string>{"CS2603050001", "CS2603050002"}));
  EXPECT_EQ(Serial(), "3");
}

// A role whose number group has no serial row gets the same number for each
// document, as the numbering rule says: each document is still saved through
// its own row, and one whose row is gone says so.
TEST_F(BusinessWindowTest, AStoredDocumentIsSavedThroughItsOwnRow) {
  Exec("insert into system_password ([登陆名],[角色策略]) values ('tester','收费员')");
  Exec("insert into setup_biaodan_z_js ([角色策略],[业务名称],[分组号]) values "
       "('收费员','测试通知','B')");
  FixtureWindow w;
  ASSERT_TRUE(w.create());
  Fill(w);
  Click(w, "按钮4");
  FreeNumberLocks();
  Click(w, "按钮2");
  Fill(w);
  w.setFieldText("病人姓名", "赵六");
  Click(w, "按钮4");
  FreeNumberLocks();
  EXPECT_EQ(TakeMessages(), (Messages{std::string("message:") + kHeldText,
                                      std::string("message:") + kHeldText}));
  const std::string number = w.fieldText("测试号");
  EXPECT_EQ(number, "B.CS2603050000");
  EXPECT_EQ(Value("select count(*) as n from list_zytz where [住院通知号]='" + number + "'", "n"),
            "2");

  Click(w, "按钮5");
  EXPECT_EQ(TakeMessages(), Messages{std::string("message:") + kProcessedText});
  EXPECT_EQ(Value("select * from list_zytz where [病人姓名]='赵六'", "状态"), "已处理");
  EXPECT_EQ(Value("select * from list_zytz where [病人姓名]='王五'", "状态"), "未处理");
  EXPECT_EQ(SideEffectRows(), std::vector<std::string>{number});

  // The first one is opened again; meanwhile its row was deleted elsewhere.
  pick_ = Value("select * from list_zytz where [病人姓名]='王五'", "ID") + "|" + number + "|";
  Click(w, "按钮3");
  Exec("delete from list_zytz where [病人姓名]='王五'");
  Click(w, "按钮5");
  EXPECT_EQ(TakeMessages(), Messages{"message:您好，此单据在数据库中已不存在，不能保存！谢谢！"});
  EXPECT_EQ(Count(), "1");
  EXPECT_EQ(w.fieldText("病人姓名"), "王五");  // kept, nothing is lost
  EXPECT_EQ(SideEffectRows().size(), 1u);
}

TEST_F(BusinessWindowTest, RequiredFieldsRefuseBeforeTheBusyWindow) {
  FixtureWindow w;
  ASSERT_TRUE(w.create());
  Click(w, "按钮5");  // 门诊号 empty
  EXPECT_EQ(TakeMessages(), Messages{"message:您好，门诊号不能为空，请重新核对！谢谢！"});
  EXPECT_EQ(Count(), "0");
  EXPECT_EQ(Serial(), "1");
  // A form without a numbering row previews no number and cannot be saved.
  Exec("delete from setup_biaodan where [表单名称]='测试通知'");
  Click(w, "按钮2");
  Fill(w);
  Click(w, "按钮4");
  EXPECT_EQ(TakeMessages(), Messages{"message:您好，测试号不能为空，请重新核对！谢谢！"});
  EXPECT_TRUE(vx::FindComponent(w.window(), "按钮4")->isEnabled());
  EXPECT_EQ(Count(), "0");
}

TEST_F(BusinessWindowTest, RegistrationGateAdmitsOnlyAProcessedRegistration) {
  Exec("insert into list_zydj ([住院号],[状态]) values ('ZY1','已处理')");
  Exec("insert into list_zydj ([住院号],[状态]) values ('ZY2','未处理')");
  Exec("insert into list_zydj ([住院号],[状态]) values ('ZY3','已锁定')");
  vx::BusinessWindowDescriptor d = FixtureDescriptor();
  d.registrationGate = true;
  d.presetLookup = true;
  vx::Globals().presetPatientNumber = "ZY1";
  FixtureWindow w(d);
  ASSERT_TRUE(w.create());  // the preset patient is looked up at creation
  EXPECT_EQ(w.found, std::vector<std::string>{"ZY1"});
  EXPECT_EQ(w.fieldText("住院号"), "ZY1");

  const std::string refused = "message:您好，此住院号未处理或已锁定！谢谢！";
  struct Case {
    std::string patient;
    std::vector<std::string> messages;
    bool admitted;
  } cases[] = {
      {"ZY1", {}, true}, {"ZY2", {refused}, false}, {"ZY3", {refused}, false},
      {"ZY9", {refused}, false}, {"", {}, false},
  };
  for (const Case& c : cases) {
    w.found.clear();
    w.lookUpPatient(c.patient);
    EXPECT_EQ(TakeMessages(), c.messages) << c.patient;
    EXPECT_EQ(w.found.size(), c.admitted ? 1u : 0u) << c.patient;
    EXPECT_EQ(w.fieldText("住院号"), c.admitted ? c.patient : "") << c.patient;
  }
  // The "…" button picks a registration first.
  w.found.clear();
  pick_ = "7|ZY1|张三";
  w.pickRegisteredPatient();
  EXPECT_EQ(picked_.back(), "住院登记");
  EXPECT_EQ(w.found, std::vector<std::string>{"ZY1"});
  pick_ = "0|||";
  w.setFieldText("住院号", "ZY2");
  w.pickRegisteredPatient();
  EXPECT_EQ(w.fieldText("住院号"), "ZY2");  // nothing chosen: untouched
  EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(BusinessWindowTest, LookingUpAnotherPatientStartsANewDocument) {
  // A held document stays the patient's own: looking another patient up
  // starts a new document for him, looking the same one up refreshes it.
  FixtureWindow w;
  ASSERT_TRUE(w.create());
  w.lookUpPatient("ZY1");
  Fill(w);
  Click(w, "按钮4");
  const std::string first = w.fieldText("测试号");
  TakeMessages();

  w.lookUpPatient("ZY1");
  EXPECT_EQ(vx::Globals().documentStored, 1);
  EXPECT_EQ(w.fieldText("测试号"), first);
  EXPECT_EQ(w.fieldText("门诊号"), "MZ001");

  w.lookUpPatient("ZY4");
  EXPECT_EQ(w.found, (std::vector<std::string>{"ZY1", "ZY1", "ZY4"}));
  EXPECT_EQ(vx::Globals().documentStored, 0);
  EXPECT_EQ(w.fieldText("住院号"), "ZY4");
  EXPECT_EQ(w.fieldText("测试号"), "CS2603050002");  // a new previewed number
  EXPECT_EQ(w.fieldText("状态"), "未处理");
  EXPECT_EQ(w.fieldText("门诊号"), "");
  w.setFieldText("门诊号", "MZ004");
  FreeNumberLocks();
  Click(w, "按钮4");
  EXPECT_EQ(Count(), "2");
  EXPECT_EQ(Row(first, "门诊号"), "MZ001");
  EXPECT_EQ(Row("CS2603050002", "门诊号"), "MZ004");
}

TEST_F(BusinessWindowTest, EmptyPresetLeavesTheWindowAsReset) {
  vx::BusinessWindowDescriptor d = FixtureDescriptor();
  d.registrationGate = true;
  d.presetLookup = true;
  FixtureWindow w(d);
  ASSERT_TRUE(w.create());
  EXPECT_TRUE(w.found.empty());
  EXPECT_EQ(w.fieldText("住院号"), "");
  EXPECT_TRUE(TakeMessages().empty());
}

// Esc closes a window that shows nothing typed since its document was new,
// opened or saved. With typed data it keeps the window and what was typed,
// also a second Esc that follows the one closing a picker.
TEST_F(BusinessWindowTest, EscClosesOnlyAWindowWithNothingTypedInIt) {
  Exec("insert into list_zytz ([住院通知号],[状态],[门诊号]) values ('CS1','未处理','MZ005')");
  const std::string stored = Value("select * from list_zytz where [住院通知号]='CS1'", "ID") + "|CS1|";
  auto type = [] { ASSERT_TRUE(vx::testing::TypeTextIntoFocus(QStringLiteral("ZY9"))); };
  // A picker closed by Esc, as a user leaves it.
  auto pickerLeftByEsc = [](const std::string&) {
    QDialog picker;
    new QLineEdit(&picker);
    QTimer::singleShot(0, [&picker] {
      vx::testing::ProcessEventsUntil([&] { return QApplication::activeWindow() == &picker; });
      vx::testing::TypeIntoFocus(Qt::Key_Escape);
    });
    picker.exec();
    return std::string();
  };
  const struct {
    const char* what;
    std::function<void(FixtureWindow&)> before;
    bool closes;
  } cases[] = {
      {"new", [](FixtureWindow&) {}, true},
      {"typed", [&](FixtureWindow&) { type(); }, false},
      {"typed, then a picker left by Esc",
       [&](FixtureWindow&) {
         type();
         vx::SetBusinessPicker(pickerLeftByEsc);
         EXPECT_TRUE(vx::testing::PressMnemonic(Qt::Key_O));
       },
       false},
      {"typed, then 新建",
       [&](FixtureWindow&) {
         type();
         EXPECT_TRUE(vx::testing::PressMnemonic(Qt::Key_N));
       },
       true},
      {"typed, then held",
       [&](FixtureWindow& w) {
         type();
         Fill(w);
         EXPECT_TRUE(vx::testing::PressMnemonic(Qt::Key_S));
       },
       true},
      {"opened",
       [&](FixtureWindow&) {
         pick_ = stored;
         EXPECT_TRUE(vx::testing::PressMnemonic(Qt::Key_O));
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    InstallWindowStubs();
    FixtureWindow w;
    ASSERT_TRUE(w.create());
    QWidget* window = w.window();
    ASSERT_TRUE(vx::testing::ShowActive(window));
    c.before(w);
    // Active again after a picker, as the window system makes it.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    const std::string shown = w.fieldText("住院号");
    vx::testing::TypeIntoFocus(Qt::Key_Escape);
    vx::testing::TypeIntoFocus(Qt::Key_Escape);
    EXPECT_EQ(window->isVisible(), !c.closes);
    EXPECT_EQ(w.fieldText("住院号"), shown);
    window->hide();
    TakeMessages();
  }
}

TEST_F(BusinessWindowTest, UnreachableDatabaseEndsTheProgramAfterItsMessage) {
  vx::testing::StderrMessagePort stderrPort;
  EXPECT_EXIT(
      {
        vx::SetMessagePort(&stderrPort);
        vx::SetConnectionOpener([](vx::DatabaseRef&, const std::string&) { return false; });
        FixtureWindow w;
        w.create();
        std::exit(3);
      },
      ::testing::ExitedWithCode(1), "\\[错误\\] 连接数据库服务器失败，请与管理员联系！main");
}

}  // namespace
