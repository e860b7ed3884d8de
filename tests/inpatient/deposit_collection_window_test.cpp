// The deposit collection window: the lookup's figures and proposed amount,
// the registration gate, the notice picker, hold then process with exactly
// one ledger receipt, the receipt going only to the patient looked up, a
// collection another workstation changed meanwhile, the amounts its boxes
// take, and the refusals. Runs on the engine chosen by VX_TEST_ENGINE.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QCoreApplication>
#include <QTest>
#include <cstdlib>
#include <functional>
#include <memory>

#include "inpatient/deposit_collection_window.h"
#include "inpatient/deposit_ledger.h"
#include "inpatient/deposit_reminder_window.h"
#include "inpatient/patient_lookup.h"
#include "shared/sql_operations.h"
#include "shared/write_action.h"
#include "tests/inpatient/deposit_windows_fixture.h"
#include "tests/support/answer_matchers.h"
#include "tests/support/focus_walk.h"
#include "tests/support/gui_test_app.h"

namespace {

using vx::test::Messages;

constexpr const char* kDone = "message:您好，数据处理完毕！谢谢！";
constexpr const char* kGate = "message:您好，此住院号未处理或已锁定！谢谢！";
constexpr const char* kNoPatient = "message:您好，住院号不能为空，请重新核对！谢谢！";
constexpr const char* kRepeat = "message:您好，此业务已处理，不能重复处理！谢谢！";
constexpr const char* kChangedElsewhere =
    "message:您好，此单据已在其他工作站修改，请重新打开此单据！谢谢！";

class DepositCollection : public vx::test::DepositWindows {
 protected:
  void SetUp() override {
    DepositWindows::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    // ZY1: received 1200, 200 deducted by a settlement (balance 1000);
    // charges 1000, of which 200 settled (800 not yet settled).
    Ledger("ZY1", "1200", "0");
    Ledger("ZY1", "0", "200");
    Charge("ZY1", "500", "记");
    Charge("ZY1", "300", "结");
    Charge("ZY1", "200", "清");
  }
  void PressEnter(vx::BusinessWindow& w, const char* field) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(w.component(field), &press);
  }
  std::string Row(const std::string& number, const std::string& column) {
    return Value("select * from list_yjsq where [押金收取号]='" + number + "'", column);
  }
  // The receipts of the ledger (not the fixture's rows), as "amount|text".
  std::vector<std::string> Receipts() {
    std::vector<std::string> out;
    vx::QueryResult r = vx::test::Reached(vx::RunQuery(
        db_, "select * from jcb_zy_yj where [描述]<>'x' order by [ID]"));
    for (r.moveFirst(); !r.atEnd(); r.moveNext())
      out.push_back(r.text("住院号") + "|" +
                    vx::FormatAmount(vx::TextToNumber(r.text("收押金金额"))) + "|" +
                    r.text("结存日期") + "|" + r.text("描述") + "|" + r.text("机台号"));
    return out;
  }
};

TEST_F(DepositCollection, PresetPatientHeldThenProcessedPostsOneReceipt) {
  vx::Globals().presetPatientNumber = "ZY1";
  vx::DepositCollectionWindow w;
  ASSERT_TRUE(w.create());
  EXPECT_TRUE(TakeMessages().empty());
  const std::vector<std::pair<std::string, std::string>> shown = {
      {"押金收取号", "YS2603050001"}, {"状态", "未处理"},   {"住院号", "ZY1"},
      {"住院通知号", "ZT1"},          {"病人姓名", "张三"}, {"科室", "外科"},
      {"经办人", "tester"},           {"机台号", "JT07"},   {"押金警戒金额", "500.00"},
      {"当前余额", "1000.00"},        {"应收金额", "2000.00"},
      {"预收金额", "-200.00"}};  // 800 unsettled − 1000 balance
  for (const auto& [field, value] : shown) EXPECT_EQ(w.fieldText(field), value) << field;
  if (const char* dir = std::getenv("VX_SCREENSHOT_DIR"))
    w.window()->grab().save(QString::fromUtf8(dir) + QStringLiteral("/deposit_collection_window.png"));

  w.setFieldText("预收金额", "1000.456");
  w.setFieldText("备注", "现金");
  vx::FindComponent(w.window(), "备注")->setFocus();
  Click(w, "按钮4");
  EXPECT_EQ(TakeMessages(), Messages{kDone});
  const std::string n = "YS2603050001";
  EXPECT_EQ(w.fieldText("预收金额"), "1000.46");
  EXPECT_EQ(Row(n, "状态"), "未处理");
  EXPECT_TRUE(Receipts().empty());  // holding moves no money
  Click(w, "按钮6");
  EXPECT_EQ(printed_, std::vector<std::string>{"押金收取|" + n});

  Click(w, "按钮5");
  EXPECT_EQ(TakeMessages(), Messages{kDone});
  EXPECT_EQ(Count("list_yjsq"), "1");
  const std::vector<std::pair<std::string, std::string>> stored = {
      {"状态", "已处理"},   {"收取日期", "2026-3-5"}, {"住院通知号", "ZT1"},
      {"科室", "外科"},     {"经办人", "tester"},     {"住院号", "ZY1"},
      {"机台号", "JT07"},   {"病人姓名", "张三"},     {"备注", "现金"},
      {"当前余额", "1000.00"}, {"押金警戒金额", "500.00"}, {"应收金额", "2000.00"}};
  for (const auto& [column, value] : stored) EXPECT_EQ(Row(n, column), value) << column;
  EXPECT_EQ(vx::TextToNumber(Row(n, "预收金额")), 1000.46);
  EXPECT_EQ(Receipts(), std::vector<std::string>{"ZY1|1000.46|2026-3-5|预收押金 - " + n + "|JT07"});
  EXPECT_DOUBLE_EQ(vx::test::Reached(vx::DepositBalance(db_, "ZY1")), 2000.46);

  // 处理 reset the window to a new document, to be filled from 住院号 on; a
  // second 处理 stops at 住院号.
  EXPECT_EQ(vx::Globals().documentStored, 0);
  EXPECT_EQ(w.fieldText("住院号"), "");
  EXPECT_EQ(w.window()->focusWidget(), vx::FindComponent(w.window(), "住院号"));
  EXPECT_EQ(w.fieldText("预收金额"), "0.00");
  Click(w, "按钮5");
  EXPECT_EQ(TakeMessages(), Messages{kNoPatient});
  Click(w, "按钮6");
  EXPECT_EQ(TakeMessages(), Messages{"message:您好，此业务未保存或未处理，不能打印！谢谢！"});

  // The processed collection opened again: refused, nothing posted twice.
  pick_ = Row(n, "ID") + "|" + n + "|";
  Click(w, "按钮3");
  EXPECT_EQ(w.fieldText("状态"), "已处理");
  EXPECT_EQ(w.fieldText("住院号"), "ZY1");
  EXPECT_EQ(w.fieldText("预收金额"), "1000.46");  // as stored, not recomputed
  FreeNumberLocks();
  Click(w, "按钮5");
  EXPECT_EQ(TakeMessages(), Messages{kRepeat});
  EXPECT_EQ(Receipts().size(), 1u);
  EXPECT_EQ(w.fieldText("押金收取号"), "YS2603050002");  // reset after the refusal
}

// A window opened for a preset patient that was found has the keyboard in
// the amount the user fills, its proposal selected: the amount typed at once
// replaces it. A preset the gate refuses leaves the keyboard in 住院号.
TEST_F(DepositCollection, APresetPatientFoundOpensInTheAmountToFill) {
  using Make = std::function<std::unique_ptr<vx::BusinessWindow>()>;
  const Make collection = [] { return std::make_unique<vx::DepositCollectionWindow>(); };
  const Make dunning = [] { return std::make_unique<vx::DepositReminderWindow>(); };
  const struct {
    const char* window;
    Make make;
    const char* preset;
    const char* focus;
  } cases[] = {{"collection", collection, "ZY1", "预收金额"},
               {"dunning", dunning, "ZY1", "催缴金额"},
               {"collection, refused", collection, "ZY2", "住院号"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.window) + " for " + c.preset);
    vx::Globals().presetPatientNumber = c.preset;
    const std::unique_ptr<vx::BusinessWindow> w = c.make();
    ASSERT_TRUE(w->create());
    TakeMessages();
    w->window()->show();
    QApplication::setActiveWindow(w->window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w->window()));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), c.focus);
    ASSERT_TRUE(vx::testing::TypeTextIntoFocus(QStringLiteral("800")));
    EXPECT_EQ(w->fieldText(c.focus), "800");
    w->window()->hide();
  }
}

// A new document leaves the notes box empty with nothing to undo or redo,
// whatever the user did in it; an empty box is left alone only when it is
// already so.
TEST_F(DepositCollection, ANewDocumentLeavesTheNotesBoxEmptyWithoutHistory) {
  vx::DepositCollectionWindow w;
  ASSERT_TRUE(w.create());
  auto* notes = qobject_cast<QPlainTextEdit*>(w.component("备注"));
  ASSERT_NE(notes, nullptr);
  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
      {"untouched", [] {}},
      {"typed", [&] { notes->insertPlainText("现金"); }},
      {"typed and deleted",
       [&] {
         notes->insertPlainText("现金");
         notes->selectAll();
         notes->textCursor().removeSelectedText();
       }},
      {"typed and undone",
       [&] {
         notes->insertPlainText("现金");
         notes->undo();
       }},
  };
  for (const auto& [name, edit] : cases) {
    w.reset();
    edit();
    w.reset();
    const QTextDocument* doc = notes->document();
    EXPECT_TRUE(doc->isEmpty()) << name;
    EXPECT_FALSE(doc->isUndoAvailable()) << name;
    EXPECT_FALSE(doc->isRedoAvailable()) << name;
    EXPECT_FALSE(doc->isModified()) << name;
  }
}

TEST_F(DepositCollection, GateRefusesAnyRegistrationNotProcessed) {
  vx::DepositCollectionWindow w;
  ASSERT_TRUE(w.create());
  EXPECT_EQ(w.fieldText("住院号"), "");  // no preset: a blank new document
  EXPECT_EQ(w.fieldText("当前余额"), "0.00");
  w.setFieldText("病人姓名", "保留");
  for (const char* patient : {"ZY2", "ZY3", "ZY9"}) {
    SCOPED_TRACE(patient);
    w.setFieldText("住院号", patient);
    PressEnter(w, "住院号");
    EXPECT_EQ(TakeMessages(), Messages{kGate});
    EXPECT_EQ(w.fieldText("住院号"), "");
    EXPECT_EQ(w.fieldText("病人姓名"), "保留");
  }
  // "…" beside 住院号 chooses among registrations; a held one is refused too.
  pick_ = "2|ZY2|李四";
  Click(w, "按钮7");
  EXPECT_EQ(picked_.back(), "住院登记");
  EXPECT_EQ(TakeMessages(), Messages{kGate});
  pick_ = "1|ZY1|张三";
  Click(w, "按钮7");
  EXPECT_TRUE(TakeMessages().empty());
  EXPECT_EQ(w.fieldText("预收金额"), "-200.00");

  // A preset registration that is only held: the message while the window
  // opens, and an empty 住院号.
  vx::Globals().presetPatientNumber = "ZY2";
  vx::DepositCollectionWindow preset;
  ASSERT_TRUE(preset.create());
  EXPECT_EQ(TakeMessages(), Messages{kGate});
  EXPECT_EQ(preset.fieldText("住院号"), "");
}

TEST_F(DepositCollection, ReceiptGoesOnlyToThePatientLookedUp) {
  vx::DepositCollectionWindow w;
  ASSERT_TRUE(w.create());
  // Typed without Enter: no patient was looked up, so nothing is posted.
  w.setFieldText("住院号", "ZY1");
  w.setFieldText("预收金额", "300");
  Click(w, "按钮5");
  EXPECT_EQ(TakeMessages(),
            Messages{std::string("message:") + vx::kLookedUpPatientChangedText});
  EXPECT_EQ(Count("list_yjsq"), "0");
  EXPECT_TRUE(Receipts().empty());

  // Looked up, then typed over with another patient: refused likewise.
  w.setFieldText("住院号", "ZY1");
  PressEnter(w, "住院号");
  w.setFieldText("住院号", "ZY2");
  Click(w, "按钮5");
  EXPECT_EQ(TakeMessages(),
            Messages{std::string("message:") + vx::kLookedUpPatientChangedText});
  EXPECT_EQ(Count("list_yjsq"), "0");
  EXPECT_TRUE(Receipts().empty());

  // Held under a patient typed in (no money moves), then opened: the stored
  // document's own patient may be processed.
  w.setFieldText("住院号", "ZY1");
  Click(w, "按钮4");
  EXPECT_EQ(TakeMessages(), Messages{kDone});
  const std::string n = "YS2603050001";
  Click(w, "按钮2");
  pick_ = Row(n, "ID") + "|" + n + "|";
  Click(w, "按钮3");
  w.setFieldText("预收金额", "50");
  FreeNumberLocks();
  Click(w, "按钮5");
  EXPECT_EQ(TakeMessages(), Messages{kDone});
  EXPECT_EQ(Receipts(), std::vector<std::string>{"ZY1|50.00|2026-3-5|预收押金 - " + n + "|JT07"});
}

TEST_F(DepositCollection, DocumentProcessedElsewhereIsNotPostedAgain) {
  vx::Globals().presetPatientNumber = "ZY1";
  vx::DepositCollectionWindow w;
  ASSERT_TRUE(w.create());
  Click(w, "按钮4");
  EXPECT_EQ(TakeMessages(), Messages{kDone});
  // Another workstation processes the held document meanwhile.
  Exec("update list_yjsq set [状态]='已处理' where [押金收取号]='YS2603050001'");
  Click(w, "按钮5");
  EXPECT_EQ(TakeMessages(), Messages{kRepeat});
  EXPECT_TRUE(Receipts().empty());
}

// A role whose number group has no serial row: two held collections share
// their number, as the numbering rule gives it. Processing the second one
// writes that one only and posts its receipt; the first stays held.
TEST_F(DepositCollection, CollectionsSharingANumberAreProcessedOneByOne) {
  Exec("insert into system_password ([登陆名],[角色策略]) values ('tester','收费员')");
  Exec("insert into setup_biaodan_z_js ([角色策略],[业务名称],[分组号]) values "
       "('收费员','押金收取','B')");
  vx::Globals().presetPatientNumber = "ZY1";
  vx::DepositCollectionWindow w;
  ASSERT_TRUE(w.create());
  const std::string n = "B.YS2603050000";
  for (const char* amount : {"100", "200"}) {
    Click(w, "按钮2");
    w.lookUpPatient("ZY1");
    w.setFieldText("预收金额", amount);
    Click(w, "按钮4");
    FreeNumberLocks();
    EXPECT_EQ(w.fieldText("押金收取号"), n);
  }
  EXPECT_EQ(TakeMessages(), (Messages{kDone, kDone}));
  Click(w, "按钮5");
  EXPECT_EQ(TakeMessages(), Messages{kDone});
  EXPECT_EQ(Value("select * from list_yjsq where [预收金额]='100.00'", "状态"), "未处理");
  EXPECT_EQ(Value("select * from list_yjsq where [预收金额]='200.00'", "状态"), "已处理");
  EXPECT_EQ(Receipts(), std::vector<std::string>{"ZY1|200.00|2026-3-5|预收押金 - " + n + "|JT07"});
}

TEST_F(DepositCollection, FailedDocumentWriteMovesNoMoney) {
  // The form names a table that is not there: the insert fails.
  Exec("update setup_biaodan set [库]='list_yjsq_missing' where [表单名称]='押金收取'");
  vx::Globals().presetPatientNumber = "ZY1";
  vx::DepositCollectionWindow w;
  ASSERT_TRUE(w.create());
  Click(w, "按钮5");
  const Messages shown = TakeMessages();
  ASSERT_FALSE(shown.empty());
  for (const std::string& m : shown) EXPECT_EQ(m.rfind("error:", 0), 0u) << m;
  EXPECT_TRUE(Receipts().empty());
  EXPECT_EQ(vx::Globals().documentStored, 0);
  EXPECT_EQ(w.fieldText("住院号"), "ZY1");  // kept so that nothing typed is lost
}

TEST_F(DepositCollection, NoticePickerFindsTheProcessedRegistrationMadeFromIt) {
  vx::DepositCollectionWindow w;
  ASSERT_TRUE(w.create());
  pick_ = "2|ZT2|李四";  // ZY2 was made from it but is only held
  Click(w, "按钮8");
  EXPECT_EQ(picked_.back(), "住院通知");
  EXPECT_TRUE(TakeMessages().empty());
  EXPECT_EQ(w.fieldText("住院通知号"), "ZT2");
  EXPECT_EQ(w.fieldText("住院号"), "");
  pick_ = "1|ZT1|张三";
  Click(w, "按钮8");
  EXPECT_EQ(w.fieldText("住院号"), "ZY1");
  EXPECT_EQ(w.fieldText("病人姓名"), "张三");
  EXPECT_EQ(w.fieldText("当前余额"), "1000.00");
  EXPECT_EQ(w.fieldText("预收金额"), "-200.00");
  EXPECT_EQ(w.lookedUpPatient(), "ZY1");
  pick_ = "0|||";
  Click(w, "按钮8");
  EXPECT_EQ(w.fieldText("住院通知号"), "ZT1");
}

// Two workstations (two windows, each on its own connection) have the held
// collection of 300 open. B changes the amount to 500 and holds it; A, still
// showing 300, presses 处理: refused, nothing of A's written, no receipt, B's
// 500 stays held, and A, opening the collection again, shows it. A change
// that lands after A's own checks, at the start of its write, is caught as
// well: the comparison is part of the write itself.
TEST_F(DepositCollection, AnAmountChangedOnAnotherWorkstationIsNotProcessedOver) {
  vx::DepositCollectionWindow a, b;
  ASSERT_TRUE(a.create());
  ASSERT_TRUE(b.create());
  a.lookUpPatient("ZY1");
  a.setFieldText("预收金额", "300");
  Click(a, "按钮4");
  const std::string n = a.fieldText("押金收取号");
  const std::string id = Row(n, "ID");
  pick_ = id + "|" + n + "|";
  Click(b, "按钮3");
  ASSERT_EQ(b.fieldText("预收金额"), "300.00");
  b.setFieldText("预收金额", "500");
  Click(b, "按钮4");
  ASSERT_EQ(TakeMessages(), (Messages{kDone, kDone}));

  Click(a, "按钮5");
  EXPECT_EQ(TakeMessages(), Messages{kChangedElsewhere});
  EXPECT_EQ(Row(n, "状态"), "未处理");
  EXPECT_EQ(vx::TextToNumber(Row(n, "预收金额")), 500);
  EXPECT_TRUE(Receipts().empty());
  EXPECT_EQ(a.fieldText("预收金额"), "300.00");
  Click(a, "按钮3");
  EXPECT_EQ(a.fieldText("预收金额"), "500.00");

  bool meanwhile = false;
  vx::SetWriteActionHook([&](vx::DatabaseRef& db) {
    if (meanwhile || &db != &a.database()) return;
    meanwhile = true;
    const std::string change = "update list_yjsq set [备注]='改' where [ID]=" + id;
    ASSERT_TRUE(vx::RunStatement(b.database(), change).ok);
  });
  Click(a, "按钮5");
  vx::SetWriteActionHook(nullptr);
  ASSERT_TRUE(meanwhile);
  EXPECT_EQ(TakeMessages(), Messages{kChangedElsewhere});
  EXPECT_EQ(Row(n, "状态"), "未处理");
  EXPECT_TRUE(Receipts().empty());

  Click(a, "按钮3");
  FreeNumberLocks();
  Click(a, "按钮5");
  EXPECT_EQ(TakeMessages(), Messages{kDone});
  EXPECT_EQ(Row(n, "备注"), "改");
  EXPECT_EQ(Receipts(), std::vector<std::string>{"ZY1|500.00|2026-3-5|预收押金 - " + n + "|JT07"});
}

// An amount box takes only amount text: letters, an exponent, a second
// point, a third decimal and a seventeenth whole digit cannot be typed.
// An amount that reached the box otherwise is checked at 处理: one beyond
// the money columns (DECIMAL(18,2)) or no amount at all is refused with the
// focus on the box and nothing written, alike on every engine; one within
// them is stored and posted exactly as shown, to the last cent.
TEST_F(DepositCollection, AnAmountBoxTakesOnlyAmountsTheMoneyColumnsHold) {
  vx::DepositCollectionWindow w;
  ASSERT_TRUE(w.create());
  auto* box = qobject_cast<QLineEdit*>(w.component("预收金额"));
  ASSERT_NE(box, nullptr);
  const std::pair<const char*, const char*> typed[] = {
      {"300XYZ", "300"},   {"1e20", "120"},         {"12,5", "125"},
      {"1.2.3", "1.23"},   {"-12.345", "-12.34"},   {" 7", "7"},
      {"12345678901234567", "1234567890123456"}};
  for (const auto& [keys, shown] : typed) {
    box->clear();
    QTest::keyClicks(box, keys);
    EXPECT_EQ(w.fieldText("预收金额"), shown) << keys;
  }

  const std::string tooLarge = "message:您好，预收金额超出金额的范围，请重新核对！谢谢！";
  const std::string notAnAmount = "message:您好，预收金额不是有效的金额，请重新核对！谢谢！";
  struct Case {
    const char* amount;
    std::string refusal;  // "" when it is stored
    const char* stored;
  };
  const Case cases[] = {
      {"12345678901234567.89", tooLarge, ""},
      {"9999999999999999.995", tooLarge, ""},  // rounds beyond the columns
      {"1e20", notAnAmount, ""},
      // In this order the balance the window shows stays within the columns.
      {"-9999999999999999.99", "", "-9999999999999999.99"},
      {"9999999999999999.99", "", "9999999999999999.99"},
      {"0.005", "", "0.01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    w.lookUpPatient("ZY1");
    const std::string n = w.fieldText("押金收取号");
    w.setFieldText("预收金额", c.amount);
    w.component("按钮5")->setFocus();
    FreeNumberLocks();
    Click(w, "按钮5");
    if (!c.refusal.empty()) {
      EXPECT_EQ(TakeMessages(), Messages{c.refusal});
      EXPECT_EQ(w.window()->focusWidget(), box);
      EXPECT_EQ(w.fieldText("预收金额"), c.amount);
      EXPECT_EQ(Row(n, "ID"), "<none>");
      continue;
    }
    EXPECT_EQ(TakeMessages(), Messages{kDone});
    EXPECT_EQ(Row(n, "预收金额"), c.stored);
    EXPECT_EQ(Value("select * from jcb_zy_yj where [描述]='预收押金 - " + n + "'", "收押金金额"),
              c.stored);
  }
}

TEST_F(DepositCollection, FormWithoutNumberingCannotBeSaved) {
  Exec("delete from setup_biaodan where [表单名称]='押金收取'");
  vx::Globals().presetPatientNumber = "ZY1";
  vx::DepositCollectionWindow w;
  ASSERT_TRUE(w.create());
  EXPECT_EQ(w.fieldText("押金收取号"), "");
  Click(w, "按钮4");
  EXPECT_EQ(TakeMessages(), Messages{"message:您好，押金收取号不能为空，请重新核对！谢谢！"});
}

// The database server stops between the collection's document and its ledger
// receipt: nothing of the collection is stored (no processed document
// without its money), the window keeps what was typed, and once the server
// is back the collection is stored with its one receipt.
TEST_F(DepositCollection, TheServerStoppingMidwayLeavesNothingHalfWritten) {
  vx::Globals().presetPatientNumber = "ZY1";
  {
    vx::DepositCollectionWindow w;
    ASSERT_TRUE(w.create());
    w.setFieldText("预收金额", "300");
    bool lost = false;
    vx::SetWriteHook([&](vx::DatabaseRef& db, const std::string& table) {
      if (lost || &db != &w.database() || table != "jcb_zy_yj") return;
      lost = true;
      ASSERT_TRUE(vx::test::LoseConnection(folder_, db));
    });
    Click(w, "按钮5");
    vx::SetWriteHook(nullptr);
    ASSERT_TRUE(lost);
    const Messages shown = TakeMessages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("error:", 0), 0u) << shown[0];
    EXPECT_EQ(Value("select count(*) as n from list_yjsq", "n"), "0");
    EXPECT_TRUE(Receipts().empty());
    EXPECT_EQ(w.fieldText("住院号"), "ZY1");
    EXPECT_EQ(w.fieldText("预收金额"), "300.00");
  }
  FreeNumberLocks();
  vx::DepositCollectionWindow w;
  ASSERT_TRUE(w.create());
  w.setFieldText("预收金额", "300");
  Click(w, "按钮5");
  EXPECT_EQ(TakeMessages(), Messages{kDone});
  EXPECT_EQ(Row("YS2603050001", "状态"), "已处理");
  EXPECT_EQ(Receipts(), std::vector<std::string>{"ZY1|300.00|2026-3-5|预收押金 - YS2603050001|JT07"});
}

}  // namespace
