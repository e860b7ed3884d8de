// What every business window keeps to: a stored document in the window stays
// the document of its own patient (looking another patient up, or picking
// another patient's notice, starts a new document), a save never writes over
// what another workstation saved since the window loaded the document, a
// text is stored alike on every engine and as the box shows it (a box takes
// no more characters than its column holds), and a save refused for an empty
// required field puts the focus where the text is missing; a 住院号 (or 门诊号)
// typed over a stored document never moves it to another patient. Runs on
// the engine chosen by VX_TEST_ENGINE.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <functional>
#include <memory>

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
#include "shared/sql_text.h"
#include "tests/inpatient/money_fixture.h"
#include "tests/support/answer_matchers.h"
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
// made from the notices ZT1 and ZT4 of the outpatients MZ1 and MZ4, beds B1
// and B4, discharge notices CY1 and CY4), ZY2 (only held, from ZT2 of MZ2)
// and ZY5 and ZY6 (locked).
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
    Exec("insert into setup_biaodan ([表单名称],[库]) values ('挂号','list_gh')");
    Exec("insert into system_dx ([对象名称],[数据表]) values ('病床','dx_bc')");
    for (const char* bed : {"('B1','一床','使用状态')", "('B2','二床','空置状态')",
                            "('B4','四床','使用状态')"})
      Exec(std::string("insert into dx_bc ([病床编号],[病床名称],[状态]) values ") + bed);
    for (const char* zy : {"('ZY1','已处理','','张三','B1','一床','MZ1','ZT1')",
                           "('ZY2','未处理','','钱二','','','MZ2','ZT2')",
                           "('ZY4','已处理','','李四','B4','四床','MZ4','ZT4')",
                           "('ZY5','已锁定','已处理','王五','','','','')",
                           "('ZY6','已锁定','已处理','赵六','','','','')"})
      Exec(std::string("insert into list_zydj ([住院号],[状态],[备注],[病人姓名],[病床编号],"
                       "[病床名称],[门诊号],[住院通知号]) values ") + zy);
    for (const char* notice : {"('ZT1','已锁定','MZ1','张三')", "('ZT2','已锁定','MZ2','钱二')",
                               "('ZT4','已锁定','MZ4','李四')"})
      Exec(std::string("insert into list_zytz ([住院通知号],[状态],[门诊号],[病人姓名]) values ") +
           notice);
    for (const char* outpatient : {"('MZ1','已处理','外科','张三')", "('MZ4','已处理','内科','李四')"})
      Exec(std::string("insert into list_gh ([门诊号],[状态],[科室],[病人姓名]) values ") +
           outpatient);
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
  if (*c.holdButton) {
    EXPECT_EQ(messages, std::vector<std::string>{std::string("message:") +
                                                 vx::kLookedUpPatientChangedText});
  }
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

// A text at its column's edge, in a single-line box (病人姓名) and a
// multi-line one (备注): ASCII, CJK, a character outside the basic plane
// (two UTF-16 units) and a mix. Pasted beyond the column, a box keeps the 255
// characters the column holds and never half of one; a character more,
// typed, goes nowhere; and what the box shows is what is stored, alike on
// every engine.
TEST_F(WindowRules, ATextAtItsColumnsEdgeIsStoredAsTheBoxShowsIt) {
  const QString a = "a", cjk = QString::fromUtf8("字"), wide = QString::fromUtf8("𠀀");
  const std::pair<QString, QString> cases[] = {
      {a.repeated(300), a.repeated(255)},
      {cjk.repeated(300), cjk.repeated(255)},
      {wide.repeated(300), wide.repeated(255)},
      {a.repeated(254) + wide.repeated(3), a.repeated(254) + wide},
  };
  vx::DepositCollectionWindow w;
  ASSERT_TRUE(w.create());
  for (const auto& [pasted, kept] : cases) {
    for (const char* field : {"病人姓名", "备注"}) {
      SCOPED_TRACE(field + (" " + pasted.left(3).toStdString()));
      w.lookUpPatient("ZY1");
      QWidget* box = w.component(field);
      w.setFieldText(field, "");
      if (auto* line = qobject_cast<QLineEdit*>(box))
        line->insert(pasted);
      else
        qobject_cast<QPlainTextEdit*>(box)->insertPlainText(pasted);
      EXPECT_EQ(w.fieldText(field), kept.toStdString());
      QTest::keyClicks(box, "b");
      EXPECT_EQ(w.fieldText(field), kept.toStdString());

      FreeNumberLocks();
      Click(w, "按钮4");
      EXPECT_EQ(TakeMessages(),
                std::vector<std::string>{"message:您好，数据处理完毕！谢谢！"});
      const std::string number = w.fieldText("押金收取号");
      EXPECT_EQ(Value("select * from list_yjsq where [押金收取号]='" + number + "'", field),
                kept.toStdString());
      Click(w, "按钮2");
    }
  }
}

// ---- stored documents: the row a window opened, as another workstation left it

constexpr const char* kChangedElsewhere =
    "message:您好，此单据已在其他工作站修改，请重新打开此单据！谢谢！";

struct StoredCase {
  const char* name;
  std::function<std::unique_ptr<vx::BusinessWindow>()> make;
  const char* table;
  const char* numberColumn;
  const char* number;
  std::vector<std::pair<const char*, const char*>> row;  // the other columns stored
  const char* note;  // a text the window binds; stored as "一"
  const char* holdButton;  // "" where the window has no 挂单
  const char* processButton;
  const char* openButton;
};

void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.name; }

class DocumentRules : public WindowRules {
 protected:
  // Stores the case's document as another workstation left it; its ID.
  std::string Store(const StoredCase& c) {
    std::string columns = std::string("[") + c.numberColumn + "],[" + c.note + "]";
    std::string values = vx::Quote(c.number) + ",'一'";
    for (const auto& [column, value] : c.row) {
      columns += std::string(",[") + column + "]";
      values += "," + vx::Quote(value);
    }
    Exec(std::string("insert into ") + c.table + " (" + columns + ") values (" + values + ")");
    return Value(std::string("select * from ") + c.table + " where [" + c.numberColumn + "]=" +
                     vx::Quote(c.number),
                 "ID");
  }
  void SaveWhileAnotherSaves(const char* button);
  // Opens the stored document through the business picker.
  void Open(const StoredCase& c, vx::BusinessWindow& w, const std::string& id) {
    pick_ = id + "|" + c.number + "|";
    Click(w, c.openButton);
  }
  // Every row a save of these windows writes: the documents, the ledger,
  // the registrations, the notices and the beds.
  std::string Everything(const StoredCase& c) {
    std::string all;
    for (const std::string& table : {std::string(c.table), std::string("jcb_zy_yj"),
                                    std::string("list_zydj"), std::string("list_zytz"),
                                    std::string("list_cytz"), std::string("dx_bc")}) {
      vx::QueryResult r = vx::test::Reached(vx::RunQuery(db_, "select * from " + table + " order by [ID]"));
      for (r.moveFirst(); !r.atEnd(); r.moveNext())
        for (std::size_t f = 0; f < r.columns().size(); ++f) all += r.text(f) + "|";
      all += "\n";
    }
    return all;
  }
};

class StoredDocuments : public DocumentRules, public ::testing::WithParamInterface<StoredCase> {};

// The document is opened (and, where the window holds, held once more by
// this workstation); then another workstation saves it. Neither 挂单 nor 处理
// writes over that: each is refused, nothing is written (no side effect
// either), the window keeps what was typed, and opened again it shows what
// the other workstation stored.
TEST_P(StoredDocuments, ASaveElsewhereInBetweenIsNeverWrittenOver) {
  const StoredCase& c = GetParam();
  const std::string id = Store(c);
  std::unique_ptr<vx::BusinessWindow> w = c.make();
  ASSERT_TRUE(w->create());
  Open(c, *w, id);
  ASSERT_EQ(w->fieldText(c.note), "一");
  const std::string table = c.table;
  auto stored = [&] { return Value("select * from " + table + " where [ID]=" + id, c.note); };
  if (*c.holdButton) {
    w->setFieldText(c.note, "甲");
    Click(*w, c.holdButton);
    ASSERT_EQ(stored(), "甲");
  }
  TakeMessages();

  Exec("update " + table + " set [" + c.note + "]='乙' where [ID]=" + id);
  const std::string before = Everything(c);
  for (const char* button : {c.holdButton, c.processButton}) {
    if (!*button) continue;
    SCOPED_TRACE(button);
    w->setFieldText(c.note, "丙");
    FreeNumberLocks();
    Click(*w, button);
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{kChangedElsewhere});
    EXPECT_EQ(Everything(c), before);
    EXPECT_EQ(w->fieldText(c.note), "丙");
  }
  Open(c, *w, id);
  EXPECT_EQ(w->fieldText(c.note), "乙");
}

// A 住院号 or 门诊号 typed over a stored document: the save is refused, and
// the document stays its own patient's.
TEST_P(StoredDocuments, APatientTypedOverTheDocumentIsRefused) {
  const StoredCase& c = GetParam();
  const std::string id = Store(c);
  std::unique_ptr<vx::BusinessWindow> w = c.make();
  ASSERT_TRUE(w->create());
  Open(c, *w, id);
  const std::string field = w->descriptor().patientField;
  const std::string patient = w->fieldText(field);
  ASSERT_FALSE(patient.empty());
  TakeMessages();
  w->setFieldText(field, patient + "X");
  const std::string before = Everything(c);
  Click(*w, *c.holdButton ? c.holdButton : c.processButton);
  EXPECT_EQ(TakeMessages(),
            std::vector<std::string>{field == "门诊号"
                                         ? "message:您好，门诊号与查找的病人不一致，请重新查找！谢谢！"
                                         : "message:您好，住院号与查找的病人不一致，请按回车重新查找！谢谢！"});
  EXPECT_EQ(Everything(c), before);
}

template <class W>
StoredCase Stored(const char* name, const char* table, const char* numberColumn,
                  const char* number, std::vector<std::pair<const char*, const char*>> row,
                  const char* note, const char* hold = "按钮4", const char* process = "按钮5",
                  const char* open = "按钮3") {
  return {name, Make<W>(), table, numberColumn, number, std::move(row), note, hold, process, open};
}

INSTANTIATE_TEST_SUITE_P(
    Windows, StoredDocuments,
    ::testing::Values(
        Stored<vx::DepositCollectionWindow>(
            "Collection", "list_yjsq", "押金收取号", "YS9",
            {{"状态", "未处理"}, {"住院号", "ZY1"}, {"病人姓名", "张三"}, {"预收金额", "300.00"}},
            "备注"),
        Stored<vx::DepositReminderWindow>("Dunning", "list_yjcf", "押金催费号", "YC9",
                                          {{"状态", "未处理"}, {"住院号", "ZY1"}}, "备注"),
        Stored<vx::DepositRefundWindow>(
            "Refund", "list_yjtf", "押金退费号", "TF9",
            {{"状态", "未处理"}, {"住院号", "ZY1"}, {"出院通知号", "CY1"}, {"实退金额", "50.00"}},
            "备注"),
        Stored<vx::BedTransferWindow>("BedTransfer", "list_cwtz", "床位调整号", "CW9",
                                      {{"状态", "未处理"},
                                       {"住院号", "ZY1"},
                                       {"原病床编号", "B1"},
                                       {"原病床名称", "一床"},
                                       {"现病床编号", "B2"},
                                       {"现病床名称", "二床"}},
                                      "备注"),
        Stored<vx::DischargeNoticeWindow>("DischargeNotice", "list_cytz", "出院通知号", "CY9",
                                          {{"状态", "未处理"}, {"住院号", "ZY4"}}, "备注"),
        Stored<vx::DischargeRegistrationWindow>("DischargeRegistration", "list_cydj",
                                                "出院登记号", "CD9",
                                                {{"状态", "未处理"}, {"住院号", "ZY1"}}, "医生"),
        Stored<vx::InpatientLockWindow>("Lock", "list_zysd", "住院锁定号", "SD9",
                                        {{"住院号", "ZY1"}}, "说明", "", "按钮5", "按钮4"),
        Stored<vx::InpatientUnlockWindow>("Unlock", "list_zyjs", "住院解锁号", "JS9",
                                          {{"住院号", "ZY5"}}, "说明", "", "按钮5", "按钮4"),
        Stored<vx::AdmissionNoticeWindow>("AdmissionNotice", "list_zytz", "住院通知号", "ZT9",
                                          {{"状态", "未处理"}, {"门诊号", "MZ9"}}, "医生"),
        Stored<vx::AdmissionRegistrationWindow>("AdmissionRegistration", "list_zydj", "住院号",
                                                "ZY9",
                                                {{"状态", "未处理"},
                                                 {"门诊号", "MZ9"},
                                                 {"住院通知号", "ZT9"},
                                                 {"病床编号", "B2"},
                                                 {"病床名称", "二床"}},
                                                "医生")),
    [](const ::testing::TestParamInfo<StoredCase>& info) { return std::string(info.param.name); });

// Another workstation saves the registration while this one's save runs
// (after the save's own read of the row, before its update): on every
// engine the save is refused, the other's value stays and nothing of the
// processing (the bed) is applied.
void DocumentRules::SaveWhileAnotherSaves(const char* button) {
  if (folder_.engine() == "sqlite") GTEST_SKIP() << "a save holds the database's write lock from its start";
  const StoredCase c = Stored<vx::AdmissionRegistrationWindow>(
      "", "list_zydj", "住院号", "ZY9",
      {{"状态", "未处理"}, {"门诊号", "MZ9"}, {"住院通知号", "ZT9"}, {"病床编号", "B2"}, {"病床名称", "二床"}},
      "医生");
  const std::string id = Store(c);
  std::unique_ptr<vx::BusinessWindow> w = c.make();
  ASSERT_TRUE(w->create());
  Open(c, *w, id);
  ASSERT_EQ(w->fieldText("医生"), "一");
  TakeMessages();
  bool done = false;
  vx::SetWriteHook([&](vx::DatabaseRef& db, const std::string& table) {
    if (done || &db != &w->database() || table != "list_zydj") return;
    done = true;
    Exec("update list_zydj set [医生]='乙' where [ID]=" + id);
  });
  w->setFieldText("医生", "丙");
  FreeNumberLocks();
  Click(*w, button);
  vx::SetWriteHook(nullptr);
  ASSERT_TRUE(done);
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{kChangedElsewhere});
  EXPECT_EQ(Value("select * from list_zydj where [ID]=" + id, "医生"), "乙");
  EXPECT_EQ(Value("select * from list_zydj where [ID]=" + id, "状态"), "未处理");
  EXPECT_EQ(Value("select * from dx_bc where [病床编号]='B2'", "状态"), "空置状态");
}

TEST_F(DocumentRules, AHoldWhileAnotherWorkstationSavesIsRefused) { SaveWhileAnotherSaves("按钮4"); }
TEST_F(DocumentRules, AProcessingWhileAnotherWorkstationSavesIsRefused) { SaveWhileAnotherSaves("按钮5"); }

// A stored document whose row cannot be read when it is opened is not shown
// (said so): the window starts a new document, and its save never writes
// the empty boxes over the stored one.
TEST_F(DocumentRules, ADocumentThatCannotBeReadIsNeverWrittenOver) {
  const StoredCase c = Stored<vx::DepositReminderWindow>("", "list_yjcf", "押金催费号", "YC9",
                                                         {{"状态", "未处理"}, {"住院号", "ZY1"}}, "备注");
  const std::string id = Store(c);
  std::unique_ptr<vx::BusinessWindow> w = c.make();
  ASSERT_TRUE(w->create());
  Exec("alter table list_yjcf rename to list_yjcf_away");
  Open(c, *w, id);
  Exec("alter table list_yjcf_away rename to list_yjcf");
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{std::string("message:") + vx::kDocumentUnreadText});
  EXPECT_NE(w->fieldText("押金催费号"), "YC9");
  w->setFieldText("住院号", "ZY1");
  FreeNumberLocks();
  Click(*w, "按钮4");
  EXPECT_EQ(Value("select * from list_yjcf where [ID]=" + id, "备注"), "一");
  EXPECT_EQ(Value("select count(*) as n from list_yjcf where [押金催费号]='YC9'", "n"), "1");
}

// ---- pickers that fill the patient over a stored document

struct PickerCase {
  const char* name;
  const StoredCase& document;  // the stored document in the window (its patient's)
  const char* button;
  const char* form;  // what the picker asks the business picker for
  // The chosen record: its table, the column of its number, the number.
  const char* table;
  const char* column;
  const char* number;
  bool samePatient;     // the stored document stays; else a new one starts
  const char* patient;  // the patient field afterwards
};

// Picking another patient's record over a stored document starts a new
// document with that patient and leaves the stored one as it was; picking
// the document's own patient keeps it. Either way a hold afterwards writes
// nothing of one patient into the other's document.
TEST_F(DocumentRules, AnotherPatientPickedStartsANewDocumentTheSamePatientKeepsIt) {
  const StoredCase collection = Stored<vx::DepositCollectionWindow>(
      "", "list_yjsq", "押金收取号", "YS9",
      {{"状态", "未处理"}, {"住院号", "ZY1"}, {"病人姓名", "张三"}, {"住院通知号", "ZT1"}}, "备注");
  const StoredCase refund = Stored<vx::DepositRefundWindow>(
      "", "list_yjtf", "押金退费号", "TF9",
      {{"状态", "未处理"}, {"住院号", "ZY1"}, {"出院通知号", "CY1"}}, "备注");
  const StoredCase discharge = Stored<vx::DischargeRegistrationWindow>(
      "", "list_cydj", "出院登记号", "CD9",
      {{"状态", "未处理"}, {"住院号", "ZY1"}, {"门诊号", "MZ1"}}, "医生");
  const PickerCase cases[] = {
      {"CollectionNoticeOfAnother", collection, "按钮8", "住院通知", "list_zytz", "住院通知号",
       "ZT4", false, "ZY4"},
      {"CollectionNoticeOfAHeldRegistration", collection, "按钮8", "住院通知", "list_zytz",
       "住院通知号", "ZT2", false, ""},
      {"CollectionOwnNotice", collection, "按钮8", "住院通知", "list_zytz", "住院通知号", "ZT1",
       true, "ZY1"},
      {"CollectionRegistrationOfAnother", collection, "按钮7", "住院登记", "list_zydj", "住院号",
       "ZY4", false, "ZY4"},
      {"CollectionOwnRegistration", collection, "按钮7", "住院登记", "list_zydj", "住院号", "ZY1",
       true, "ZY1"},
      {"RefundNoticeOfAnother", refund, "按钮9", "出院通知", "list_cytz", "出院通知号", "CY4",
       false, "ZY4"},
      {"RefundOwnNotice", refund, "按钮9", "出院通知", "list_cytz", "出院通知号", "CY1", true,
       "ZY1"},
      {"DischargeOutpatientOfAnother", discharge, "按钮8", "挂号", "list_gh", "门诊号", "MZ4",
       false, ""},
      {"DischargeOwnOutpatient", discharge, "按钮8", "挂号", "list_gh", "门诊号", "MZ1", true,
       "ZY1"},
  };
  for (const PickerCase& c : cases) {
    SCOPED_TRACE(c.name);
    const StoredCase& d = c.document;
    Exec(std::string("delete from ") + d.table);
    const std::string id = Store(d);
    std::unique_ptr<vx::BusinessWindow> w = d.make();
    ASSERT_TRUE(w->create());
    Open(d, *w, id);
    ASSERT_EQ(vx::Globals().documentStored, 1);
    const std::string row = Everything(d);
    TakeMessages();

    pick_ = Value(std::string("select * from ") + c.table + " where [" + c.column + "]='" +
                      c.number + "'",
                  "ID") +
            "|" + c.number + "|";
    Click(*w, c.button);
    EXPECT_EQ(picked_.back(), c.form);
    EXPECT_TRUE(TakeMessages().empty());
    EXPECT_EQ(vx::Globals().documentStored, c.samePatient ? 1 : 0);
    const std::string numberField = w->descriptor().numberField;
    EXPECT_EQ(w->fieldText(numberField) == d.number, c.samePatient) << w->fieldText(numberField);
    EXPECT_EQ(w->fieldText(d.note), c.samePatient ? "一" : "");
    EXPECT_EQ(w->fieldText("住院号"), c.patient);
    EXPECT_EQ(Everything(d), row);  // the pick alone writes nothing

    // Held now: the stored document keeps its patient, whatever was picked.
    FreeNumberLocks();
    Click(*w, "按钮4");
    TakeMessages();
    EXPECT_EQ(Value(std::string("select * from ") + d.table + " where [ID]=" + id, "住院号"), "ZY1");
  }
}

}  // namespace
