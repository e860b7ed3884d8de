// The settlement window: the patient's accounted lines and figures, 处理 with
// its questions, the settlement row, the lines marked settled under the
// claimed number and the deposit deduction; the refusals; 打开 and 延续.
// Runs on the engine chosen by VX_TEST_ENGINE.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QDialog>
#include <cstdlib>

#include "inpatient/deposit_ledger.h"
#include "inpatient/library_entry.h"
#include "inpatient/settlement_window.h"
#include "platform/ui/list_view.h"
#include "shared/number_text.h"
#include "shared/sql_operations.h"
#include "tests/inpatient/window_test_fixture.h"
#include "tests/support/answer_matchers.h"
#include "tests/support/gui_test_app.h"

namespace {

using Messages = std::vector<std::string>;
constexpr const char* kDone = "message:您好，住院结账业务处理完毕！谢谢！";

class Settlement : public vx::test::WindowDatabase {
 protected:
  void SetUp() override {
    WindowDatabase::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    NumberedForm("住院费用结帐", "list_sf_zy_jz", "JZ");
    Exec("insert into setup_biaodan ([表单名称],[库]) values ('住院登记','list_zydj')");
    Exec("insert into list_zydj ([住院号],[状态],[病人姓名]) values ('ZY1','已处理','王五')");
    Line("ZY1", "药品", "Y01", "500", "结");
    Line("ZY1", "医疗", "T01", "300", "结");
    Line("ZY1", "医疗", "T00", "100", "清");
    Line("ZY2", "药品", "Y01", "70", "结");  // another patient's
    InstallWindowStubs();
    for (const char* form : {"押金催费", "押金收取"})
      vx::RegisterBusinessWindow(form, [this, form] {
        opened_.push_back(std::string(form) + "|" + vx::Globals().presetPatientNumber);
        vx::Globals().documentStored = 0;
      });
  }
  void TearDown() override {
    vx::RegisterBusinessWindow("押金催费", nullptr);
    vx::RegisterBusinessWindow("押金收取", nullptr);
    WindowDatabase::TearDown();
  }

  void Line(const std::string& patient, const std::string& category, const std::string& item,
            const std::string& amount, const std::string& state) {
    Exec("insert into jcb_sf_zy ([住院号],[业务],[业务号],[收费类型],[收费项目],[金额],[状态],"
         "[收费项目名称]) values ('" + patient + "','住院','HS1','" + category + "','" + item +
         "','" + amount + "','" + state + "','" + item + "名')");
  }
  void Deposit(long long yuan) {
    ASSERT_EQ(vx::PostDepositLedger(db_, "ZY1", vx::kDepositReceipt, yuan * 100,
                                    vx::DateTime{2026, 3, 1, 0, 0, 0}, "预收押金 - YS1"),
              1);
  }
  std::string LineState(const std::string& patient, const std::string& item,
                        const std::string& column = "状态") {
    return Value("select * from jcb_sf_zy where [住院号]='" + patient + "' and [收费项目]='" +
                     item + "'",
                 column);
  }
  std::string Settled(const std::string& number, const std::string& column) {
    return Value("select * from list_sf_zy_jz where [住院费用结帐号]='" + number + "'", column);
  }
  std::string Deductions() {
    vx::QueryResult r = vx::test::Reached(vx::RunQuery(
        db_, "select * from jcb_zy_yj where [住院号]='ZY1' order by [ID]"));
    std::string out;
    for (r.moveFirst(); !r.atEnd(); r.moveNext())
      if (vx::TextToNumber(r.text("扣费金额")) != 0)
        out += vx::PlainNumberText(vx::TextToNumber(r.text("扣费金额"))) + "|" + r.text("描述") + ";";
    return out;
  }
  vx::ListView& List(vx::SettlementWindow& w, const char* name) {
    return *vx::FindComponentAs<vx::ListView>(w.window(), name);
  }
  // Opened with ZY1 as its preset, as the export and the charge checks do.
  void Create(vx::SettlementWindow& w) {
    vx::Globals().presetPatientNumber = "ZY1";
    ASSERT_TRUE(w.create());
  }

  std::vector<std::string> opened_;
};

TEST_F(Settlement, SettlesTheAccountedLinesAndDeductsFromTheDeposit) {
  Deposit(1000);
  vx::SettlementWindow w;
  Create(w);
  EXPECT_EQ(w.fieldText("住院费用结帐号"), "JZ2603050001");
  EXPECT_EQ(w.fieldText("病人姓名"), "王五");
  EXPECT_EQ(w.fieldText("住院状态"), "已处理");
  EXPECT_EQ(w.fieldText("已结总额"), "900.00");
  EXPECT_EQ(w.fieldText("已清总额"), "100.00");
  EXPECT_EQ(w.fieldText("已核应收总额"), "800.00");
  EXPECT_EQ(w.fieldText("实收总额"), "800.00");
  EXPECT_EQ(w.fieldText("押金余额"), "1000.00");
  EXPECT_EQ(List(w, "已核框").rowCount(), 2);
  EXPECT_EQ(List(w, "清单框").rowCount(), 3);
  if (const char* dir = std::getenv("VX_SCREENSHOT_DIR"))
    w.window()->grab().save(QString::fromUtf8(dir) + QStringLiteral("/settlement_window.png"));

  // Another workstation previews the same number meanwhile: the number is
  // claimed at 处理, so the settlement is stored under the next one.
  Exec("update setup_biaodan set [流水]='2' where [表单名称]='住院费用结帐'");
  Click(w, "按钮7");
  EXPECT_EQ(TakeMessages(), Messages{kDone});  // enough deposit: no question
  const std::string n = "JZ2603050002";
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"结帐日期", "2026-3-5"}, {"住院号", "ZY1"},          {"病人姓名", "王五"},
      {"已结总额", "900.00"},   {"已核应收总额", "800.00"}, {"实收总额", "800.00"},
      {"住院状态", "已处理"},   {"操作人", "tester"},       {"业务时间", "2026-03-05 08:07:09"}};
  for (const auto& [column, value] : expected) EXPECT_EQ(Settled(n, column), value) << column;
  for (const char* item : {"Y01", "T01"}) {
    EXPECT_EQ(LineState("ZY1", item), "清") << item;
    EXPECT_EQ(LineState("ZY1", item, "业务号"), n) << item;
    EXPECT_EQ(LineState("ZY1", item, "业务"), "住院费用结帐") << item;
  }
  EXPECT_EQ(LineState("ZY1", "T00", "业务号"), "HS1");
  EXPECT_EQ(LineState("ZY2", "Y01"), "结");
  EXPECT_EQ(Deductions(), "800|住院结帐 - " + n + ";");
  EXPECT_TRUE(opened_.empty());
  // Reset for the next settlement.
  EXPECT_EQ(w.fieldText("住院号"), "");
  EXPECT_EQ(w.fieldText("住院费用结帐号"), "JZ2603050003");
  EXPECT_EQ(List(w, "已核框").rowCount(), 0);
  EXPECT_EQ(vx::Globals().documentStored, 0);
}

TEST_F(Settlement, ShortDepositAsksForDunningThenStoresTheFullAmountAndOffersCollection) {
  Deposit(500);
  vx::SettlementWindow w;
  Create(w);
  // Dunning: OK; reduce the lines: Cancel; collection afterwards: OK.
  port_.answers = {true, false, true};
  Click(w, "按钮7");
  const Messages asked = TakeMessages();
  ASSERT_EQ(asked.size(), 4u);
  EXPECT_EQ(asked[0],
            "confirm:住院号：ZY1\r\n住院押金余额不足，请及时催费！\r\n是否立即处理住院押金催费？");
  EXPECT_EQ(asked[1], "confirm:住院号：ZY1\r\n住院押金余额不足，请及时催费！\r\n"
                      "是否通过减少已核算项目来完成此次费用结帐？");
  EXPECT_EQ(asked[2], kDone);
  EXPECT_EQ(asked[3], "confirm:住院号：ZY1\r\n已欠住院费用：300\r\n住院押金余额不足，请及时缴费！"
                      "\r\n是否立即处理住院押金收取？");
  EXPECT_EQ(opened_, (std::vector<std::string>{"押金催费|ZY1", "押金收取|ZY1"}));
  EXPECT_EQ(Deductions(), "800|住院结帐 - JZ2603050001;");
  EXPECT_NEAR(vx::test::Reached(vx::DepositBalance(db_, "ZY1")), -300, 1e-9);
  EXPECT_EQ(w.fieldText("住院号"), "");
}

TEST_F(Settlement, ShortDepositCanBeRefusedOrSettledByDroppingLines) {
  Deposit(500);
  vx::SettlementWindow w;
  Create(w);
  // Dunning: Cancel, go on: Cancel: nothing happens.
  port_.answers = {false, false};
  Click(w, "按钮7");
  EXPECT_EQ(TakeMessages().size(), 2u);
  EXPECT_EQ(Value("select count(*) as n from list_sf_zy_jz", "n"), "0");

  // Dunning: Cancel, go on: OK, reduce the lines: OK: the first row is
  // selected for removal and nothing is stored.
  port_.answers = {false, true, true};
  Click(w, "按钮7");
  EXPECT_EQ(TakeMessages().size(), 3u);
  EXPECT_EQ(Value("select count(*) as n from list_sf_zy_jz", "n"), "0");
  vx::ListView& lines = List(w, "已核框");
  EXPECT_EQ(lines.selectedRow(), 0);
  const std::string dropped = lines.trueValue(0, lines.columnByTitle("收费项目"));
  Click(w, "按钮2");
  EXPECT_EQ(lines.rowCount(), 1);
  const std::string kept = lines.trueValue(0, lines.columnByTitle("收费项目"));
  EXPECT_NE(kept, dropped);
  const std::string listed = kept == "Y01" ? "500.00" : "300.00";
  EXPECT_EQ(w.fieldText("已核应收总额"), listed);
  EXPECT_EQ(w.fieldText("实收总额"), w.fieldText("已核应收总额"));

  // The cashier collects less than the line: both amounts are stored as
  // shown (to the cent), the deposit pays the typed amount, only the listed
  // line settles.
  w.setFieldText("实收总额", "250");
  Click(w, "按钮7");
  const Messages done = TakeMessages();
  ASSERT_EQ(done.size(), 2u);  // the dropped line is still owed: collection is offered
  EXPECT_EQ(done[0], kDone);
  const std::string n = "JZ2603050001";
  EXPECT_EQ(Settled(n, "实收总额"), "250.00");
  EXPECT_EQ(Settled(n, "已核应收总额"), listed);
  EXPECT_EQ(LineState("ZY1", kept), "清");
  EXPECT_EQ(LineState("ZY1", dropped), "结");
  EXPECT_EQ(Deductions(), "250|住院结帐 - " + n + ";");
}

TEST_F(Settlement, TheAmountCollectedIsANumberStoredAndDeductedAlike) {
  Deposit(1000);
  vx::SettlementWindow w;
  Create(w);
  // Not a number: refused before anything is asked or written; the cashier
  // corrects it where it is.
  for (const char* typed : {"abc", "", "1e3", "12,5", "99.99元"}) {
    w.setFieldText("实收总额", typed);
    vx::FindComponent(w.window(), "按钮7")->setFocus();
    Click(w, "按钮7");
    EXPECT_EQ(TakeMessages(), Messages{"message:您好，实收总额不是有效的金额，请重新核对！谢谢！"})
        << typed;
    EXPECT_EQ(w.fieldText("实收总额"), typed);
    EXPECT_EQ(w.window()->focusWidget(), w.component("实收总额")) << typed;
  }
  EXPECT_EQ(Value("select count(*) as n from list_sf_zy_jz", "n"), "0");
  EXPECT_EQ(LineState("ZY1", "Y01"), "结");

  // A number is rounded to the cent once: the document, the window and the
  // deduction hold the same amount. Zero and negative amounts go as given.
  struct Case {
    const char* typed;
    const char* stored;
    double deducted;
  } cases[] = {{"99.995", "100.00", 100}, {" 800 ", "800.00", 800}, {"0", "0.00", 0},
               {"-5", "-5.00", -5}};
  for (const Case& c : cases) {
    Exec("update jcb_sf_zy set [状态]='结',[业务号]='HS1' where [住院号]='ZY1' and [收费项目]<>'T00'");
    Exec("delete from jcb_zy_yj where [描述]<>'预收押金 - YS1'");
    FreeNumberLocks();
    w.lookUpPatient("ZY1");  // 处理 reset the window: the lines again
    const std::string n = w.fieldText("住院费用结帐号");
    w.setFieldText("实收总额", c.typed);
    Click(w, "按钮7");
    EXPECT_EQ(TakeMessages().front(), kDone) << c.typed;
    EXPECT_EQ(Settled(n, "实收总额"), c.stored) << c.typed;
    EXPECT_EQ(LineState("ZY1", "Y01"), "清") << c.typed;
    const std::vector<std::string> deductions = [&] {
      std::vector<std::string> out;
      vx::QueryResult r = vx::test::Reached(vx::RunQuery(
          db_, "select * from jcb_zy_yj where [描述]='住院结帐 - " + n + "'"));
      for (r.moveFirst(); !r.atEnd(); r.moveNext()) out.push_back(r.text("扣费金额"));
      return out;
    }();
    ASSERT_EQ(deductions.size(), 1u) << c.typed;
    EXPECT_EQ(vx::TextToNumber(deductions[0]), c.deducted) << c.typed;
  }
}

TEST_F(Settlement, RefusalsLeaveEverythingAsItWas) {
  Deposit(1000);
  vx::SettlementWindow w;
  Create(w);
  // The 住院号 was changed after the lookup.
  w.setFieldText("住院号", "ZY2");
  Click(w, "按钮7");
  EXPECT_EQ(TakeMessages(), Messages{"message:您好，住院号与查找的病人不一致，请按回车重新查找！谢谢！"});

  // Every row dropped: nothing to settle.
  w.setFieldText("住院号", "ZY1");
  vx::ListView& lines = List(w, "已核框");
  lines.setCurrentCell(0, 0);
  Click(w, "按钮2");
  lines.setCurrentCell(0, 0);
  QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  QCoreApplication::sendEvent(&lines, &del);  // the Delete key does the same
  EXPECT_EQ(lines.rowCount(), 0);
  EXPECT_EQ(w.fieldText("已核应收总额"), "0.00");
  EXPECT_EQ(w.fieldText("实收总额"), "0.00");
  Click(w, "按钮7");
  EXPECT_EQ(TakeMessages(), Messages{"message:" + std::string(vx::kSettlementNoLines)});

  // A patient without accounted lines.
  Click(w, "按钮5");
  w.lookUpPatient("ZY9");
  EXPECT_EQ(w.fieldText("病人姓名"), "");
  Click(w, "按钮7");
  EXPECT_EQ(TakeMessages(), Messages{"message:" + std::string(vx::kSettlementNoLines)});

  EXPECT_EQ(Value("select count(*) as n from list_sf_zy_jz", "n"), "0");
  EXPECT_EQ(Deductions(), "");
  EXPECT_EQ(LineState("ZY1", "Y01"), "结");
  EXPECT_EQ(Value("select * from setup_biaodan where [表单名称]='住院费用结帐'", "流水"), "1");
}

TEST_F(Settlement, ALineSettledElsewhereMeanwhileIsNeitherSettledNorPaidAgain) {
  Deposit(1000);
  vx::SettlementWindow w;
  Create(w);
  Exec("update jcb_sf_zy set [状态]='清',[业务号]='JZX' where [收费项目]='T01'");
  // Nothing is stored: the window names the line and keeps what it shows.
  Click(w, "按钮7");
  EXPECT_EQ(TakeMessages(),
            Messages{"message:您好，收费项目T01名（T01）已在其他工作站变动，请重新查找病人！谢谢！"});
  EXPECT_EQ(Value("select count(*) as n from list_sf_zy_jz", "n"), "0");
  EXPECT_EQ(LineState("ZY1", "Y01"), "结");
  EXPECT_EQ(Deductions(), "");
  EXPECT_EQ(List(w, "已核框").rowCount(), 2);
  // Looked up again, the rest is settled and paid once.
  FreeNumberLocks();
  w.lookUpPatient("ZY1");
  TakeMessages();
  Click(w, "按钮7");
  EXPECT_EQ(TakeMessages(), Messages{kDone});
  EXPECT_EQ(LineState("ZY1", "Y01", "业务号"), "JZ2603050001");
  EXPECT_EQ(LineState("ZY1", "T01", "业务号"), "JZX");
  EXPECT_EQ(Deductions(), "500|住院结帐 - JZ2603050001;");
}

// A charge line that cannot be read or written is a failure, reported as
// one: not a line another workstation changed.
TEST_F(Settlement, AChargeLineThatCannotBeWrittenIsReportedAsAFailure) {
  Deposit(1000);
  const struct {
    const char* name;
    bool loseConnection;  // else the charge table is renamed away
  } cases[] = {{"the charge table is gone", false}, {"the connection is lost", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // SQLite cannot drop a connection that is reading the line it writes.
    if (c.loseConnection && folder_.engine() == "sqlite") continue;
    vx::SettlementWindow w;
    Create(w);
    TakeMessages();
    bool lost = false;
    if (c.loseConnection) {
      vx::SetWriteHook([&](vx::DatabaseRef& db, const std::string& table) {
        if (lost || &db != &w.database() || table != "jcb_sf_zy") return;
        lost = true;
        ASSERT_TRUE(vx::test::LoseConnection(folder_, db));
      });
    } else {
      Exec("alter table jcb_sf_zy rename to jcb_sf_zy_away");
    }
    Click(w, "按钮7");
    const Messages shown = TakeMessages();
    vx::SetWriteHook(nullptr);
    if (!c.loseConnection) Exec("alter table jcb_sf_zy_away rename to jcb_sf_zy");
    EXPECT_EQ(lost, c.loseConnection);
    ASSERT_EQ(shown.size(), 1u) << ::testing::PrintToString(shown);
    EXPECT_EQ(shown[0].rfind("error:", 0), 0u) << shown[0];
    EXPECT_EQ(Value("select count(*) as n from list_sf_zy_jz", "n"), "0");
    EXPECT_EQ(LineState("ZY1", "Y01"), "结");
    EXPECT_EQ(Deductions(), "");
    EXPECT_EQ(List(w, "已核框").rowCount(), 2);
    FreeNumberLocks();
  }
}

// Workstation 1 shows the lines; workstation 2 returns half of Y01 (its line
// drops to 250.00). Settling the line at the 500.00 shown would charge the
// patient for the returned drug: nothing is stored until the patient is
// looked up again, and then the line is settled and paid at what is left.
TEST_F(Settlement, ALineReturnedMeanwhileIsSettledOnlyAtWhatIsLeft) {
  Deposit(1000);
  vx::SettlementWindow w;
  Create(w);
  EXPECT_EQ(w.fieldText("实收总额"), "800.00");
  Exec("update jcb_sf_zy set [金额]='250.00',[备注]='退' where [住院号]='ZY1' and [收费项目]='Y01'");
  Click(w, "按钮7");
  EXPECT_EQ(TakeMessages(),
            Messages{"message:您好，收费项目Y01名（Y01）已在其他工作站变动，请重新查找病人！谢谢！"});
  EXPECT_EQ(LineState("ZY1", "Y01"), "结");
  EXPECT_EQ(vx::TextToNumber(LineState("ZY1", "Y01", "金额")), 250);
  EXPECT_EQ(LineState("ZY1", "T01"), "结");
  EXPECT_EQ(Deductions(), "");
  EXPECT_EQ(Value("select count(*) as n from list_sf_zy_jz", "n"), "0");

  FreeNumberLocks();
  w.lookUpPatient("ZY1");
  EXPECT_EQ(w.fieldText("实收总额"), "550.00");
  Click(w, "按钮7");
  EXPECT_EQ(TakeMessages(), Messages{kDone});
  EXPECT_EQ(LineState("ZY1", "Y01"), "清");
  EXPECT_EQ(vx::TextToNumber(LineState("ZY1", "Y01", "金额")), 250);
  EXPECT_EQ(Deductions(), "550|住院结帐 - JZ2603050001;");
}

TEST_F(Settlement, OpenedSettlementIsNotProcessedAgainAndContinueSettlesTheRest) {
  Deposit(1000);
  Line("ZY1", "药品", "Y02", "40", "清");
  vx::SettlementWindow w;
  Create(w);
  vx::ListView& lines = List(w, "已核框");
  lines.setCurrentCell(lines.rowCount() - 1, 0);
  const std::string left = lines.trueValue(lines.rowCount() - 1, lines.columnByTitle("收费项目"));
  Click(w, "按钮2");
  Click(w, "按钮7");
  EXPECT_EQ(TakeMessages(), Messages{kDone});
  const std::string n = "JZ2603050001";

  pick_ = Settled(n, "ID") + "|" + n + "|ZY1";
  Click(w, "按钮6");
  EXPECT_EQ(picked_.back(), "住院费用结帐");
  EXPECT_EQ(vx::Globals().documentStored, 1);
  EXPECT_EQ(w.fieldText("住院费用结帐号"), n);
  EXPECT_EQ(w.fieldText("住院号"), "ZY1");
  EXPECT_EQ(w.fieldText("病人姓名"), "王五");
  EXPECT_EQ(w.fieldText("住院状态"), "已处理");
  EXPECT_EQ(lines.rowCount(), 1);  // the line this settlement settled
  EXPECT_EQ(List(w, "清单框").rowCount(), 4);
  Click(w, "按钮7");
  EXPECT_EQ(TakeMessages(), Messages{"message:" + std::string(vx::kSettlementAlreadyStored)});

  // 延续: the remaining accounted line under a new number.
  FreeNumberLocks();
  Click(w, "按钮3");
  EXPECT_EQ(vx::Globals().documentStored, 0);
  EXPECT_EQ(w.fieldText("住院费用结帐号"), "JZ2603050002");
  EXPECT_EQ(w.fieldText("住院号"), "ZY1");
  EXPECT_EQ(lines.rowCount(), 1);
  EXPECT_EQ(lines.trueValue(0, lines.columnByTitle("收费项目")), left);
  Click(w, "按钮7");
  EXPECT_EQ(TakeMessages(), Messages{kDone});
  EXPECT_EQ(LineState("ZY1", left, "业务号"), "JZ2603050002");
  EXPECT_EQ(Value("select count(*) as n from list_sf_zy_jz", "n"), "2");
}

TEST_F(Settlement, PrintsOnlyAnOpenedSettlementAndEnterWithoutNumberDoesNothing) {
  std::vector<std::string> printed;
  vx::SetFormPrinter([&](const std::string& form, const std::string& number) {
    printed.push_back(form + "|" + number);
  });
  vx::Globals().presetPatientNumber = "";
  vx::SettlementWindow w;
  ASSERT_TRUE(w.create());
  EXPECT_EQ(w.fieldText("病人姓名"), "");
  w.lookUpPatient("");
  EXPECT_EQ(List(w, "已核框").rowCount(), 0);
  Click(w, "按钮8");
  EXPECT_EQ(TakeMessages(),
            Messages{"message:您好，此业务表单尚未处理或保存，不能打印！谢谢！"});
  Exec("insert into list_sf_zy_jz ([住院费用结帐号],[住院号]) values ('JZ9','ZY1')");
  pick_ = Settled("JZ9", "ID") + "|JZ9|";
  Click(w, "按钮6");
  Click(w, "按钮8");
  EXPECT_EQ(printed, std::vector<std::string>{"住院费用结帐|JZ9"});
  vx::SetFormPrinter(nullptr);
}

}  // namespace
