// What every business window keeps to: a stored document in the window stays
// the document of its own patient (looking another patient up starts a new
// document), a text is stored alike on every engine (a box takes no more
// than its column holds), and a save refused for an empty required field
// puts the focus where the text is missing; a 住院号 typed over a stored
// document never moves it to another patient. Runs on the engine chosen by
// VX_TEST_ENGINE.
#include <gtest/gtest.h>

#include <QDialog>
#include <functional>
#include <memory>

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
#include "tests/inpatient/money_fixture.h"
#include "tests/support/gui_test_app.h"

namespace {

struct LookupCase {
  const char* name;
  std::function<std::unique_ptr<vx::BusinessWindow>()> make;
  const char* table;
  const char* numberColumn;
  const char* pickButton;  // "…" beside 住院号: a registration picked, then looked up
  // 挂单 stores the document and keeps it in the window; windows without
  // it process (which resets) and open the stored document again.
  const char* holdButton;
  const char* processButton;
  const char* openButton;
  const char* noteField;  // a free text that marks whose document it is
  int noteHolds;          // the characters its column holds
  const char* first;
  const char* second;
  std::function<void(vx::BusinessWindow&)> fill;
};

void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }

template <class W>
std::function<std::unique_ptr<vx::BusinessWindow>()> Make() {
  return [] { return std::make_unique<W>(); };
}

void NewBed(vx::BusinessWindow& w) {
  w.setFieldText("现病床编号", "B2");
  w.setFieldText("现病床名称", "二床");
}

// The forms of every window below, registrations ZY1 and ZY4 (processed,
// beds B1 and B4, discharge notices CY1 and CY4) and ZY5 and ZY6 (locked).
class WindowRules : public vx::test::MoneyDatabase {
 protected:
  void SetUp() override {
    MoneyDatabase::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    const char* forms[][3] = {{"押金收取", "list_yjsq", "YS"}, {"押金催费", "list_yjcf", "YC"},
                              {"押金退费", "list_yjtf", "TF"}, {"床位调整", "list_cwtz", "CW"},
                              {"出院通知", "list_cytz", "CY"}, {"住院锁定", "list_zysd", "SD"},
                              {"住院解锁", "list_zyjs", "JS"}, {"出院登记", "list_cydj", "CD"}};
    for (auto& f : forms) NumberedForm(f[0], f[1], f[2]);
    Exec("insert into system_dx ([对象名称],[数据表]) values ('病床','dx_bc')");
    for (const char* bed : {"('B1','一床','使用状态')", "('B2','二床','空置状态')",
                            "('B4','四床','使用状态')"})
      Exec(std::string("insert into dx_bc ([病床编号],[病床名称],[状态]) values ") + bed);
    for (const char* zy : {"('ZY1','已处理','','张三','B1','一床')",
                           "('ZY4','已处理','','李四','B4','四床')",
                           "('ZY5','已锁定','已处理','王五','','')",
                           "('ZY6','已锁定','已处理','赵六','','')"})
      Exec(std::string("insert into list_zydj ([住院号],[状态],[备注],[病人姓名],[病床编号],"
                       "[病床名称]) values ") + zy);
    for (const char* notice : {"('CY1','已处理','ZY1')", "('CY4','已处理','ZY4')"})
      Exec(std::string("insert into list_cytz ([出院通知号],[状态],[住院号]) values ") + notice);
    for (const char* lock : {"('SD5','2026-3-1','ZY5','欠费')", "('SD6','2026-3-2','ZY6','欠费')"})
      Exec(std::string("insert into list_zysd ([住院锁定号],[锁定日期],[住院号],[锁定原因]) values ") +
           lock);
    InstallWindowStubs();
  }
};

class LookupWindows : public WindowRules, public ::testing::WithParamInterface<LookupCase> {
 protected:
  // A column of the patient's newest document.
  std::string Of(const LookupCase& c, const std::string& patient, const std::string& column) {
    return Value(std::string("select * from ") + c.table + " where [住院号]='" + patient +
                     "' order by [ID] desc",
                 column);
  }
  std::string Count(const LookupCase& c) {
    return Value(std::string("select count(*) as n from ") + c.table, "n");
  }
  // Picks the patient's registration through the "…" button.
  void LookUp(const LookupCase& c, vx::BusinessWindow& w, const std::string& patient) {
    pick_ = Value("select * from list_zydj where [住院号]='" + patient + "'", "ID") + "|" +
            patient + "|";
    Click(w, c.pickButton);
  }
  void Store(const LookupCase& c, vx::BusinessWindow& w) {
    FreeNumberLocks();
    Click(w, *c.holdButton ? c.holdButton : c.processButton);
  }
};

TEST_P(LookupWindows, AnotherPatientLookedUpGetsANewDocument) {
  const LookupCase& c = GetParam();
  std::unique_ptr<vx::BusinessWindow> w = c.make();
  ASSERT_TRUE(w->create());
  const int before = std::stoi(Count(c));
  LookUp(c, *w, c.first);
  c.fill(*w);
  w->setFieldText(c.noteField, "一");
  Store(c, *w);
  if (!*c.holdButton) {
    const std::string number = Of(c, c.first, c.numberColumn);
    pick_ = Of(c, c.first, "ID") + "|" + number + "|";
    Click(*w, c.openButton);
  }
  ASSERT_EQ(vx::Globals().documentStored, 1);
  const std::string firstNumber = Of(c, c.first, c.numberColumn);
  TakeMessages();

  LookUp(c, *w, c.second);
  EXPECT_EQ(vx::Globals().documentStored, 0);
  EXPECT_EQ(w->fieldText("住院号"), c.second);
  EXPECT_EQ(w->fieldText(c.noteField), "");
  c.fill(*w);
  w->setFieldText(c.noteField, "二");
  Store(c, *w);
  for (const std::string& m : TakeMessages()) EXPECT_EQ(m.rfind("error:", 0), std::string::npos) << m;

  EXPECT_EQ(Count(c), std::to_string(before + 2));
  EXPECT_EQ(Of(c, c.first, c.numberColumn), firstNumber);
  EXPECT_EQ(Of(c, c.first, c.noteField), "一");
  EXPECT_EQ(Of(c, c.second, c.noteField), "二");
}

TEST_P(LookupWindows, ALongNoteIsStoredAlikeOnEveryEngine) {
  // 300 characters in the note: a text column takes what it holds on every
  // engine (the server engines would refuse the rest), a long one all.
  const LookupCase& c = GetParam();
  std::unique_ptr<vx::BusinessWindow> w = c.make();
  ASSERT_TRUE(w->create());
  LookUp(c, *w, c.first);
  c.fill(*w);
  std::string note;
  for (int i = 0; i < 300; ++i) note += "注";
  w->setFieldText(c.noteField, note);
  const std::string kept = note.substr(0, c.noteHolds * 3);  // 3 bytes a character
  EXPECT_EQ(w->fieldText(c.noteField), kept);
  Store(c, *w);
  for (const std::string& m : TakeMessages()) EXPECT_EQ(m.rfind("error:", 0), std::string::npos) << m;
  EXPECT_EQ(Of(c, c.first, c.noteField), kept);
}

TEST_P(LookupWindows, ANumberTypedOverAStoredDocumentNeverRewritesIt) {
  // The stored document of the first patient, then the second patient's
  // 住院号 typed over it without a lookup: saving must not move the document
  // to the second patient.
  const LookupCase& c = GetParam();
  std::unique_ptr<vx::BusinessWindow> w = c.make();
  ASSERT_TRUE(w->create());
  LookUp(c, *w, c.first);
  c.fill(*w);
  Store(c, *w);
  if (!*c.holdButton) {
    pick_ = Of(c, c.first, "ID") + "|" + Of(c, c.first, c.numberColumn) + "|";
    Click(*w, c.openButton);
  }
  ASSERT_EQ(vx::Globals().documentStored, 1);
  const std::string count = Count(c);
  const std::string id = Of(c, c.first, "ID");
  TakeMessages();

  w->setFieldText("住院号", c.second);
  Store(c, *w);
  const std::vector<std::string> messages = TakeMessages();
  // A processed document opened again is refused for its status first.
  if (*c.holdButton)
    EXPECT_EQ(messages, std::vector<std::string>{std::string("message:") +
                                                 vx::kLookedUpPatientChangedText});
  EXPECT_EQ(Count(c), count);
  EXPECT_EQ(Value(std::string("select * from ") + c.table + " where [ID]=" + id, "住院号"),
            c.first);
}

void Nothing(vx::BusinessWindow&) {}

// A save refused for a required field that is empty: the field named takes
// the focus.
struct FocusCase {
  const char* name;
  std::function<std::unique_ptr<vx::BusinessWindow>()> make;
  const char* button;
  std::vector<std::pair<const char*, const char*>> typed;  // field, text
  const char* message;
  const char* focus;
};

void PrintTo(const FocusCase& c, std::ostream* os) { *os << c.name; }

class RequiredFields : public WindowRules, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(RequiredFields, TheMissingFieldTakesTheFocus) {
  const FocusCase& c = GetParam();
  std::unique_ptr<vx::BusinessWindow> w = c.make();
  ASSERT_TRUE(w->create());
  for (const auto& [field, text] : c.typed) w->setFieldText(field, text);
  QWidget* elsewhere = vx::FindComponent(w->window(), c.button);
  elsewhere->setFocus();
  Click(*w, c.button);
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{std::string("message:") + c.message});
  QWidget* focused = w->window()->focusWidget();
  EXPECT_EQ(focused, w->component(c.focus))
      << (focused ? focused->objectName().toStdString() : "no focus");
}

INSTANTIATE_TEST_SUITE_P(
    Windows, RequiredFields,
    ::testing::Values(
        FocusCase{"RegistrationNotice", Make<vx::AdmissionRegistrationWindow>(), "按钮5",
                  {{"门诊号", "MZ1"}}, "您好，住院通知号不能为空，请重新核对！谢谢！", "门诊号"},
        FocusCase{"RegistrationOutpatient", Make<vx::AdmissionRegistrationWindow>(), "按钮4", {},
                  "您好，门诊号不能为空，请重新核对！谢谢！", "门诊号"},
        FocusCase{"Lock", Make<vx::InpatientLockWindow>(), "按钮5", {},
                  "您好，住院号不能为空，谢谢！", "住院号"},
        FocusCase{"Unlock", Make<vx::InpatientUnlockWindow>(), "按钮5", {},
                  "住院号不能为空，请核对，谢谢！", "住院号"},
        FocusCase{"Collection", Make<vx::DepositCollectionWindow>(), "按钮4", {},
                  "您好，住院号不能为空，请重新核对！谢谢！", "住院号"},
        FocusCase{"Refund", Make<vx::DepositRefundWindow>(), "按钮4", {{"住院号", "ZY1"}},
                  "您好，出院通知号不能为空，请重新核对！谢谢！", "出院通知号"},
        FocusCase{"BedTransfer", Make<vx::BedTransferWindow>(), "按钮5",
                  {{"住院号", "ZY1"}, {"原病床编号", "B1"}},
                  "您好，现病床编号不能为空，请核对！谢谢！", "现病床编号"},
        FocusCase{"DischargeRegistration", Make<vx::DischargeRegistrationWindow>(), "按钮5", {},
                  "您好，住院号不能为空，请重新核对！谢谢！", "住院号"}),
    [](const ::testing::TestParamInfo<FocusCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Windows, LookupWindows,
    ::testing::Values(
        LookupCase{"Collection", Make<vx::DepositCollectionWindow>(), "list_yjsq", "押金收取号",
                   "按钮7", "按钮4", "按钮5", "按钮3", "备注", 255, "ZY1", "ZY4", Nothing},
        LookupCase{"Dunning", Make<vx::DepositReminderWindow>(), "list_yjcf", "押金催费号",
                   "按钮7", "按钮4", "按钮5", "按钮3", "备注", 255, "ZY1", "ZY4", Nothing},
        LookupCase{"Refund", Make<vx::DepositRefundWindow>(), "list_yjtf", "押金退费号", "按钮7",
                   "按钮4", "按钮5", "按钮3", "备注", 255, "ZY1", "ZY4", Nothing},
        LookupCase{"BedTransfer", Make<vx::BedTransferWindow>(), "list_cwtz", "床位调整号",
                   "按钮7", "按钮4", "按钮5", "按钮3", "备注", 255, "ZY1", "ZY4", NewBed},
        LookupCase{"DischargeNotice", Make<vx::DischargeNoticeWindow>(), "list_cytz",
                   "出院通知号", "按钮7", "按钮4", "按钮5", "按钮3", "备注", 255, "ZY1", "ZY4", Nothing},
        LookupCase{"Lock", Make<vx::InpatientLockWindow>(), "list_zysd", "住院锁定号", "按钮1",
                   "", "按钮5", "按钮4", "说明", 300, "ZY1", "ZY4", Nothing},
        LookupCase{"Unlock", Make<vx::InpatientUnlockWindow>(), "list_zyjs", "住院解锁号",
                   "按钮1", "", "按钮5", "按钮4", "说明", 300, "ZY5", "ZY6", Nothing}),
    [](const ::testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.name); });

}  // namespace
