// The fee-accounting window and its drug return, on the engine chosen by
// VX_TEST_ENGINE: the accounting list from the ticked posted lines, 处理 with
// its writes (posting lines, document, charge lines), opening a stored
// accounting, and the return of accounted items into the charge lines, the
// deposit and the pharmacy stock.
#include <algorithm>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QApplication>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "inpatient/charge_audit_window.h"
#include "inpatient/charge_checks.h"
#include "inpatient/drug_return.h"
#include "platform/datafile/protected_value_file.h"
#include "platform/module/module_call.h"
#include "platform/odbc/odbc_connection.h"
#include "platform/os/security_settings.h"
#include "platform/ui/list_view.h"
#include "shared/number_text.h"
#include "tests/inpatient/money_fixture.h"
#include "tests/support/focus_walk.h"
#include "tests/support/gui_test_app.h"

namespace {

using Messages = std::vector<std::string>;
using Strings = std::vector<std::string>;
constexpr const char* kBuilt = "message:您好，此住院业务核算完毕，可以进行费用核算处理！谢谢！";
constexpr const char* kNonePending = "message:您好，此住院业务没有待核算费用项目！谢谢！";
constexpr const char* kAccounted = "message:您好，住院费用核算处理完毕！谢谢！";
constexpr const char* kReturned = "message:您好，住院退药退费处理完毕！";

class ChargeAudit : public vx::test::MoneyDatabase {
 protected:
  void SetUp() override {
    MoneyDatabase::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    NumberedForm("住院费用核算", "list_sf_zy_hs", "HS", "list_sf_zy_hs_grd");
    Exec("insert into setup_biaodan ([表单名称],[库],[表]) values "
         "('住院部发药','list_zybfy','list_zybfy_grd')");
    Exec("insert into list_zydj ([住院号],[状态],[病人姓名]) values ('ZY001','已处理','王五')");
    Exec("insert into list_dzcf ([处方号],[住院号],[处方日期],[状态]) values "
         "('CF1','ZY001','2026-3-1','已处理')");
    InstallWindowStubs();
    RecordPrints();
    vx::SetWardPostCall([](const std::string&, const std::string&, const std::string&) { return 1; });
    vx::SetQuantityInput([this](const std::string& title, const std::string& prompt, double preset) {
      asked_.push_back(title + "|" + prompt + "|" + std::to_string(preset));
      return quantity_;
    });
  }
  void TearDown() override {
    vx::SetWardPostCall(nullptr);
    vx::SetQuantityInput(nullptr);
    MoneyDatabase::TearDown();
  }

  // A posted line on a posting document of the patient, from prescription
  // CF1, with its prescription line (already posted) at `price`.
  void PostedLine(const std::string& category, const std::string& code, const std::string& amount,
                  const std::string& state = "记", const std::string& price = "10") {
    const bool drug = category == "药品";
    const std::string t = drug ? "list_zyfyjz" : "list_zyzljz";
    const std::string k = drug ? "住院发药记帐号" : "住院治疗记帐号";
    const std::string number = (drug ? "FY" : "ZL") + code;
    Exec("insert into " + t + " ([" + k + "],[住院号],[状态]) values ('" + number +
         "','ZY001','已处理')");
    Exec("insert into " + t + "_grd ([" + k + "],[收费项目编号],[收费项目名称],[金额],[状态],"
         "[凭证单号]) values ('" + number + "','" + code + "','" + code + "名','" + amount + "','" +
         state + "','CF1')");
    Exec("insert into list_dzcf_grd ([处方号],[类型],[收费项目编号],[收费项目名称],[状态],[单价]) "
         "values ('CF1','" + category + "','" + code + "','" + code + "名','记','" + price + "')");
  }
  std::string Value(const std::string& sql, const std::string& column) {
    const Strings all = Column(sql, column);
    return all.empty() ? "<none>" : all.front();
  }
  static vx::ListView& List(vx::InpatientChargeAuditWindow& w, const char* name) {
    return *vx::FindComponentAs<vx::ListView>(w.window(), name);
  }
  static Strings ColumnOf(vx::ListView& l, const char* caption) {
    Strings out;
    const int c = l.columnByTitle(caption);
    for (int r = 0; r < l.rowCount(); ++r) out.push_back(l.trueValue(r, c));
    return out;
  }
  // The window looking ZY001 up, with the return list of its prescription.
  vx::ListView& ShowReturnList(vx::InpatientChargeAuditWindow& w) {
    vx::Globals().presetPatientNumber = "ZY001";
    EXPECT_TRUE(w.create());
    TakeMessages();
    List(w, "处方框").selectRow(0);
    w.loadPrescriptionReturnList();
    return List(w, "退药框");
  }
  // The number lock of the form is free again, as after its lease.
  void FreeNumberLock() {
    Exec("update setup_biaodan set [获取时间]='' where [表单名称]='住院费用核算'");
  }
  // Accounts every pending line of ZY001 in a fresh window.
  void AccountAll() {
    vx::Globals().presetPatientNumber = "ZY001";
    vx::InpatientChargeAuditWindow w;
    ASSERT_TRUE(w.create());
    Click(w, "按钮5");
    ASSERT_EQ(TakeMessages(), (Messages{kBuilt, kAccounted}));
    FreeNumberLock();
  }

  std::optional<double> quantity_;
  Strings asked_;
};

TEST_F(ChargeAudit, PresetPatientListsPendingLinesAndProcessAccountsThem) {
  PostedLine("医疗", "T1", "12.5");
  PostedLine("医疗", "T2", "7.25");
  PostedLine("药品", "D1", "30", "结");  // accounted before
  vx::Globals().presetPatientNumber = "ZY001";
  vx::InpatientChargeAuditWindow w;
  ASSERT_TRUE(w.create());
  if (const char* dir = std::getenv("VX_SCREENSHOT_DIR"))
    w.window()->grab().save(QString::fromUtf8(dir) + QStringLiteral("/charge_audit_window.png"));
  EXPECT_EQ(TakeMessages(), Messages{kBuilt});
  EXPECT_EQ(w.fieldText("住院费用核算号"), "HS2603050001");
  EXPECT_EQ(w.fieldText("病人姓名"), "王五");
  EXPECT_EQ(List(w, "处方框").rowCount(), 1);
  EXPECT_EQ(List(w, "医疗框").rowCount(), 2);
  EXPECT_EQ(List(w, "药品框").rowCount(), 1);
  vx::ListView& audit = List(w, "清单框");
  EXPECT_EQ(ColumnOf(audit, "收费项目编号"), (Strings{"T1", "T2"}));
  EXPECT_EQ(ColumnOf(audit, "收费类型"), (Strings{"医疗", "医疗"}));
  EXPECT_EQ(ColumnOf(audit, "收费日期"), (Strings{"2026-3-5", "2026-3-5"}));
  EXPECT_EQ(ColumnOf(audit, "收费时间"), (Strings{"08:07:09", "08:07:09"}));
  EXPECT_EQ(ColumnOf(audit, "处方号"), (Strings{"CF1", "CF1"}));
  EXPECT_EQ(w.fieldText("金额"), "19.75");

  // Unticking a line narrows the accounting.
  vx::InpatientChargeAuditWindow::setTicked(List(w, "医疗框"), 1, false);
  Click(w, "按钮7");
  EXPECT_EQ(TakeMessages(), Messages{kBuilt});
  EXPECT_EQ(ColumnOf(audit, "收费项目编号"), Strings{"T1"});
  EXPECT_EQ(w.fieldText("金额"), "12.50");
  if (const char* dir = std::getenv("VX_SCREENSHOT_DIR")) {
    vx::FindComponentAs<QTabWidget>(w.window(), "选择夹1")->setCurrentIndex(1);
    w.window()->grab().save(QString::fromUtf8(dir) + QStringLiteral("/charge_audit_ticks.png"));
  }
  vx::InpatientChargeAuditWindow::setTicked(List(w, "医疗框"), 1, true);
  Click(w, "按钮7");
  TakeMessages();

  // In a new accounting the list follows the ticks: Delete leaves it.
  audit.selectRow(0);
  QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  QCoreApplication::sendEvent(&audit, &del);
  EXPECT_EQ(audit.rowCount(), 2);

  // Another workstation accounts T2 meanwhile: nothing is stored, the
  // window names T2 and keeps its lists; looked up again, only T1 is left.
  Exec("update list_zyzljz_grd set [状态]='结' where [收费项目编号]='T2'");
  Click(w, "按钮5");
  EXPECT_EQ(TakeMessages(),
            Messages{"message:您好，收费项目T2名（T2）已在其他工作站变动，请重新查找病人！谢谢！"});
  EXPECT_EQ(Value("select count(*) as n from list_sf_zy_hs", "n"), "0");
  EXPECT_EQ(Value("select count(*) as n from jcb_sf_zy", "n"), "0");
  EXPECT_EQ(Column("select * from list_zyzljz_grd order by [收费项目编号]", "状态"),
            (Strings{"记", "结"}));
  EXPECT_EQ(audit.rowCount(), 2);
  EXPECT_EQ(w.fieldText("住院费用核算号"), "HS2603050001");
  FreeNumberLock();
  w.lookUpPatient("ZY001");
  EXPECT_EQ(TakeMessages(), Messages{kBuilt});
  EXPECT_EQ(ColumnOf(audit, "收费项目编号"), Strings{"T1"});
  Click(w, "按钮5");
  EXPECT_EQ(TakeMessages(), Messages{kAccounted});
  const std::string n = "HS2603050001";
  EXPECT_EQ(Value("select * from list_sf_zy_hs", "住院费用核算号"), n);
  for (const auto& [column, value] : std::vector<std::pair<std::string, std::string>>{
           {"核算日期", "2026-3-5"}, {"住院号", "ZY001"}, {"病人姓名", "王五"},
           {"核算金额", "12.50"}, {"业务时间", "2026-03-05 08:07:09"}, {"操作人", "tester"}})
    EXPECT_EQ(Value("select * from list_sf_zy_hs", column), value) << column;
  EXPECT_EQ(Column("select * from list_sf_zy_hs_grd", "收费项目编号"), Strings{"T1"});
  EXPECT_EQ(Value("select * from list_sf_zy_hs_grd", "状态"), "结");
  EXPECT_EQ(Value("select * from list_sf_zy_hs_grd", "住院费用核算号"), n);
  EXPECT_EQ(Column("select * from list_zyzljz_grd order by [收费项目编号]", "状态"),
            (Strings{"结", "结"}));
  EXPECT_EQ(Column("select * from jcb_sf_zy", "收费项目"), Strings{"T1"});
  EXPECT_EQ(Value("select * from jcb_sf_zy", "业务"), "住院");
  EXPECT_EQ(Value("select * from jcb_sf_zy", "业务号"), n);
  EXPECT_EQ(Value("select * from jcb_sf_zy", "状态"), "结");
  // The window starts a new accounting with the next number.
  EXPECT_EQ(vx::Globals().documentStored, 0);
  EXPECT_EQ(w.fieldText("住院费用核算号"), "HS2603050002");
  EXPECT_EQ(w.fieldText("住院号"), "");
  EXPECT_EQ(audit.rowCount(), 0);
  Click(w, "按钮6");
  EXPECT_EQ(TakeMessages(), Messages{"message:您好，业务表单尚未处理或保存，不能打印！谢谢！"});
}

TEST_F(ChargeAudit, AChargeLineThatCannotBeWrittenLeavesNothingHalfWritten) {
  // The charge line is the last write of the accounting: when it fails, the
  // posting lines stay posted and no accounting is stored, so the charge is
  // still there to account. Nothing is announced as done.
  const struct {
    const char* name;
    const char* amount;
    bool serversOnly;  // an amount the servers' money column cannot hold
  } cases[] = {{"the charge table is gone", "12.5", false},
               {"the amount overflows the column", "123456789012345678901234.00", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.serversOnly && folder_.engine() == "sqlite") continue;
    Exec("delete from list_zyzljz_grd");
    Exec("delete from list_zyzljz");
    PostedLine("医疗", "T1", c.amount);
    vx::Globals().presetPatientNumber = "ZY001";
    vx::InpatientChargeAuditWindow w;
    ASSERT_TRUE(w.create());
    TakeMessages();
    if (!c.serversOnly) Exec("alter table jcb_sf_zy rename to jcb_sf_zy_away");
    Click(w, "按钮5");
    const Messages shown = TakeMessages();
    if (!c.serversOnly) Exec("alter table jcb_sf_zy_away rename to jcb_sf_zy");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("error:", 0), 0u) << shown[0];  // the failed insert, reported
    EXPECT_EQ(Value("select * from list_zyzljz_grd", "状态"), "记");
    EXPECT_EQ(Value("select count(*) as n from list_sf_zy_hs", "n"), "0");
    EXPECT_EQ(Value("select count(*) as n from list_sf_zy_hs_grd", "n"), "0");
    EXPECT_EQ(Value("select count(*) as n from jcb_sf_zy", "n"), "0");
    EXPECT_EQ(Value("select * from setup_biaodan where [表单名称]='住院费用核算'", "流水"), "1");
    EXPECT_EQ(ColumnOf(List(w, "清单框"), "收费项目编号"), Strings{"T1"});  // kept
    FreeNumberLock();
  }
}

TEST_F(ChargeAudit, RefusalsWriteNothing) {
  vx::InpatientChargeAuditWindow w;
  ASSERT_TRUE(w.create());
  EXPECT_TRUE(TakeMessages().empty());  // no preset patient: nothing looked up
  Click(w, "按钮5");
  EXPECT_EQ(TakeMessages(), Messages{"message:您好，没有待处理的费用核算项目！谢谢！"});

  PostedLine("医疗", "T1", "12.5");
  w.lookUpPatient("ZY001");
  EXPECT_EQ(TakeMessages(), Messages{kBuilt});
  // Another 住院号 typed after the lookup: the lines are not put on it.
  w.setFieldText("住院号", "ZY002");
  Click(w, "按钮5");
  EXPECT_EQ(TakeMessages(),
            Messages{"message:您好，住院号与查找的病人不一致，请按回车重新查找！谢谢！"});
  w.setFieldText("住院号", "");
  Click(w, "按钮5");
  EXPECT_EQ(TakeMessages(), Messages{"message:您好，住院号不能为空，请核对！谢谢！"});
  EXPECT_EQ(w.window()->focusWidget(), w.component("住院号"));  // where to type it
  EXPECT_EQ(Column("select * from list_sf_zy_hs", "ID"), Strings{});
  EXPECT_EQ(Column("select * from jcb_sf_zy", "ID"), Strings{});
  EXPECT_EQ(Value("select * from list_zyzljz_grd", "状态"), "记");

  // Prescriptions in date order, although the dates are texts.
  Exec("insert into list_dzcf ([处方号],[住院号],[处方日期],[状态]) values "
       "('CF0','ZY001','2026-2-28','已处理')");
  Exec("insert into list_dzcf ([处方号],[住院号],[处方日期],[状态]) values "
       "('CF3','ZY001','2026-10-2','已处理')");
  w.lookUpPatient("ZY001");
  TakeMessages();
  EXPECT_EQ(ColumnOf(List(w, "处方框"), "处方号"), (Strings{"CF0", "CF1", "CF3"}));

  // A patient with nothing posted.
  w.lookUpPatient("ZY009");
  EXPECT_EQ(TakeMessages(), Messages{kNonePending});
  EXPECT_EQ(w.fieldText("病人姓名"), "");
  EXPECT_EQ(w.fieldText("金额"), "0.00");
}

TEST_F(ChargeAudit, OpeningAStoredAccountingShowsItsRowsAndReturnListAndRefusesProcessing) {
  PostedLine("药品", "D1", "30");
  AccountAll();
  PostedLine("医疗", "T5", "5");  // posted after the accounting
  const std::string id = Value("select * from list_sf_zy_hs", "ID");
  vx::Globals().presetPatientNumber = "";
  vx::InpatientChargeAuditWindow w;
  ASSERT_TRUE(w.create());
  pick_ = id + "|HS2603050001|";
  Click(w, "按钮4");
  EXPECT_EQ(picked_.back(), "住院费用核算");
  EXPECT_EQ(TakeMessages(), Messages{kBuilt});  // T5 is pending
  EXPECT_EQ(vx::Globals().documentStored, 1);
  EXPECT_EQ(w.fieldText("住院号"), "ZY001");
  EXPECT_EQ(w.fieldText("金额"), "30.00");
  EXPECT_EQ(ColumnOf(List(w, "清单框"), "收费项目编号"), Strings{"D1"});
  vx::ListView& returns = List(w, "退药框");
  ASSERT_EQ(returns.rowCount(), 1);
  EXPECT_EQ(ColumnOf(returns, "数量"), Strings{"3"});
  EXPECT_EQ(ColumnOf(returns, "总额"), Strings{"30.00"});
  EXPECT_EQ(ColumnOf(returns, "状态"), Strings{"结"});
  EXPECT_EQ(ColumnOf(returns, "住院费用核算号"), Strings{"HS2603050001"});
  // The stored rows only show: Delete takes one off the list, not 金额.
  vx::ListView& audit = List(w, "清单框");
  audit.selectRow(0);
  QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  QCoreApplication::sendEvent(&audit, &del);
  EXPECT_EQ(audit.rowCount(), 0);
  EXPECT_EQ(w.fieldText("金额"), "30.00");
  EXPECT_EQ(Value("select count(*) as n from list_sf_zy_hs_grd", "n"), "1");
  Click(w, "按钮5");
  EXPECT_EQ(TakeMessages(), Messages{"message:您好，此费用核算业务已处理，不能重复处理！谢谢！"});
  EXPECT_EQ(Value("select count(*) as n from list_sf_zy_hs", "n"), "1");
  Click(w, "按钮6");
  EXPECT_EQ(printed_, Strings{"住院费用核算|HS2603050001"});
}

// Esc closes the window only while nothing was typed in it since it opened:
// a return quantity, which goes only into a cell of 退药框, and a posting
// line's tick, only in a cell of its list, keep it open, also in a stored
// accounting opened; a return list loaded or returned is nothing typed.
TEST_F(ChargeAudit, EscKeepsTypedQuantitiesAndTicks) {
  PostedLine("医疗", "T1", "12");
  AccountAll();
  PostedLine("医疗", "T2", "8");  // pending: ticked in the window
  const std::string stored = Value("select * from list_sf_zy_hs", "ID") + "|HS2603050001|";
  // The user's clicks on a list cell.
  auto cellCentre = [](vx::ListView& l, int row, int column) {
    return l.visualRect(l.model()->index(row, column)).center();
  };
  // A double click as the window system gives it: a click, then a press that
  // is also a double click.
  auto doubleClick = [&](vx::ListView& l, int row) {
    const QPoint at = cellCentre(l, row, 1);
    QTest::mouseClick(l.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mousePress(l.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(l.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(l.viewport(), Qt::LeftButton, Qt::NoModifier, at);
  };
  auto tab = [](vx::InpatientChargeAuditWindow& w, int page) {
    vx::FindComponentAs<QTabWidget>(w.window(), "选择夹1")->setCurrentIndex(page);
  };
  auto loadReturns = [&](vx::InpatientChargeAuditWindow& w) {
    tab(w, 0);
    doubleClick(List(w, "处方框"), 0);
    ASSERT_EQ(List(w, "退药框").rowCount(), 1);
  };
  auto enterQuantity = [&](vx::InpatientChargeAuditWindow& w) {
    quantity_ = 0.5;
    doubleClick(List(w, "退药框"), 0);
    ASSERT_EQ(ColumnOf(List(w, "退药框"), "数量"), Strings{"0.5"});
  };
  const struct {
    const char* what;
    std::function<void(vx::InpatientChargeAuditWindow&)> before;
    bool closes;
  } cases[] = {
      {"nothing typed", [](vx::InpatientChargeAuditWindow&) {}, true},
      {"the return list loaded", loadReturns, true},
      {"a return quantity entered",
       [&](vx::InpatientChargeAuditWindow& w) {
         loadReturns(w);
         enterQuantity(w);
       },
       false},
      {"a line unticked",
       [&](vx::InpatientChargeAuditWindow& w) {
         tab(w, 1);
         vx::ListView& lines = List(w, "医疗框");
         QTest::mouseClick(lines.viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(lines, 0, 0));
         ASSERT_FALSE(vx::InpatientChargeAuditWindow::isTicked(lines, 0));
       },
       false},
      {"a stored accounting opened", [&](vx::InpatientChargeAuditWindow& w) { pick_ = stored; Click(w, "按钮4"); },
       true},
      {"a stored accounting opened, a return quantity entered",
       [&](vx::InpatientChargeAuditWindow& w) {
         pick_ = stored;
         Click(w, "按钮4");
         enterQuantity(w);
       },
       false},
      {"a return quantity entered and returned",
       [&](vx::InpatientChargeAuditWindow& w) {
         loadReturns(w);
         enterQuantity(w);
         Click(w, "按钮8");
         ASSERT_EQ(TakeMessages().back(), kReturned);
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vx::Globals().presetPatientNumber = "ZY001";
    vx::InpatientChargeAuditWindow w;
    ASSERT_TRUE(w.create());
    QWidget* window = w.window();
    ASSERT_TRUE(vx::testing::ShowActive(window));
    c.before(w);
    vx::testing::TypeIntoFocus(Qt::Key_Escape);
    EXPECT_EQ(window->isVisible(), !c.closes);
    window->hide();
    TakeMessages();
  }
}

TEST_F(ChargeAudit, ReturningPartOfASettledDrugRefundsTheDepositAndRestocksTheBatch) {
  PostedLine("药品", "D1", "30");
  AccountAll();
  Exec("update jcb_sf_zy set [状态]='清'");
  Exec("insert into list_zybfy ([发药单编号],[状态],[住院号],[处方号]) values "
       "('FY9','已发药','ZY001','CF1')");
  Exec("insert into list_zybfy_grd ([发药单编号],[药品编号],[状态],[批号],[条形码],[药品名称],"
       "[药房],[药房单位]) values ('FY9','D1','结','B7','690001','阿莫西林','住院药房','盒')");
  Exec("insert into shop_num_yf_yp ([药品编号],[药房],[批号],[药品名称],[数量],[单位]) values "
       "('D1','住院药房','B7','阿莫西林','5','盒')");

  vx::Globals().presetPatientNumber = "ZY001";
  vx::InpatientChargeAuditWindow w;
  ASSERT_TRUE(w.create());
  TakeMessages();
  vx::ListView& rx = List(w, "处方框");
  rx.selectRow(0);
  w.loadPrescriptionReturnList();
  vx::ListView& returns = List(w, "退药框");
  ASSERT_EQ(returns.rowCount(), 1);
  EXPECT_EQ(ColumnOf(returns, "状态"), Strings{"清"});
  returns.selectRow(0);

  // More than is left is refused; 1 of 3 is taken.
  quantity_ = 4;
  w.askReturnQuantity();
  EXPECT_EQ(TakeMessages(), Messages{"message:您好，退药数量不能小于0或超过可退数量（3）！谢谢！"});
  EXPECT_EQ(ColumnOf(returns, "数量"), Strings{"3"});
  quantity_ = 1;
  w.askReturnQuantity();
  EXPECT_EQ(asked_.back(), "退药数量|请输入要退的医疗药品数量：|3.000000");
  EXPECT_EQ(ColumnOf(returns, "金额"), Strings{"10.00"});

  Click(w, "按钮8");
  EXPECT_EQ(TakeMessages(), Messages{kReturned});
  EXPECT_EQ(ColumnOf(returns, "状态"), Strings{"退"});
  EXPECT_EQ(Value("select * from list_sf_zy_hs_grd", "状态"), "退");
  EXPECT_EQ(Value("select * from list_dzcf_grd", "状态"), "退");
  EXPECT_EQ(vx::TextToNumber(Value("select * from jcb_sf_zy", "金额")), 20);
  EXPECT_EQ(Value("select * from jcb_sf_zy", "状态"), "清");
  EXPECT_EQ(Value("select * from jcb_sf_zy", "备注"), "退");
  EXPECT_EQ(Column("select * from jcb_zy_yj", "描述"),
            Strings{"退费金额 - HS2603050001|CF1|药品|D1"});
  EXPECT_EQ(vx::TextToNumber(Value("select * from jcb_zy_yj", "收押金金额")), 10);
  EXPECT_EQ(Value("select * from shop_num_yf_yp", "数量"), "6");
  EXPECT_EQ(Value("select * from shop_num_yf_yp", "最新入库日期"), "2026-3-5");
  for (const auto& [column, value] : std::vector<std::pair<std::string, std::string>>{
           {"结存数量", "6"}, {"入库数量", "1"}, {"出库数量", "0"}, {"流水号", "CF1"},
           {"流水日期", "2026-3-5"}, {"流水类型", "入库"}, {"摘要", "住院退药"},
           {"批号", "B7"}, {"条形码", "690001"}, {"单位", "盒"}})
    EXPECT_EQ(Value("select * from jcb_yf_yp", column), value) << column;

  // Again: the returned row is skipped, and with nothing left to return
  // nothing is said to be done.
  Click(w, "按钮8");
  EXPECT_EQ(TakeMessages(), Messages{});
  EXPECT_EQ(Value("select count(*) as n from jcb_yf_yp", "n"), "1");

  // Reloaded, the line shows what is left; a list loaded before the return
  // (a stale amount) returns nothing and says which item changed, each time.
  w.loadPrescriptionReturnList();
  EXPECT_EQ(ColumnOf(returns, "数量"), Strings{"2"});
  Exec("update jcb_sf_zy set [金额]='15'");
  for (int press = 0; press < 2; ++press) {
    Click(w, "按钮8");
    EXPECT_EQ(TakeMessages(),
              Messages{"message:您好，收费项目D1名（D1）已在其他工作站变动，请重新查找病人！谢谢！"});
    EXPECT_EQ(ColumnOf(returns, "状态"), Strings{"清"});
  }
  EXPECT_EQ(vx::TextToNumber(Value("select * from jcb_sf_zy", "金额")), 15);
  EXPECT_EQ(Value("select count(*) as n from jcb_zy_yj", "n"), "1");
}

TEST_F(ChargeAudit, TheLastReturnOfALineTakesWhatIsLeftOfItsAmount) {
  // 1000.00 at 333.33: the quantity is shown as 3, and 3 × 333.33 is 999.99.
  PostedLine("医疗", "T1", "1000", "记", "333.33");
  AccountAll();
  Exec("update jcb_sf_zy set [状态]='清'");
  // Two returns: 2 of 3, then the 1 left; what is left then, 333.34, goes
  // whole with it.
  vx::InpatientChargeAuditWindow w;
  vx::ListView& returns = ShowReturnList(w);
  const struct {
    const char* shown;
    double quantity;
    const char* amount;
  } steps[] = {{"3", 2, "666.66"}, {"1", 1, "333.34"}};
  for (const auto& step : steps) {
    w.loadPrescriptionReturnList();
    EXPECT_EQ(ColumnOf(returns, "数量"), Strings{step.shown});
    returns.selectRow(0);
    quantity_ = step.quantity;
    w.askReturnQuantity();
    EXPECT_EQ(ColumnOf(returns, "金额"), Strings{step.amount});
    Click(w, "按钮8");
    EXPECT_EQ(TakeMessages(), Messages{kReturned});
  }
  EXPECT_EQ(vx::TextToNumber(Value("select * from jcb_sf_zy", "金额")), 0);
  double refunded = 0;
  for (const std::string& r : Column("select * from jcb_zy_yj", "收押金金额"))
    refunded += vx::TextToNumber(r);
  EXPECT_DOUBLE_EQ(refunded, 1000);
}

TEST_F(ChargeAudit, ReturnOfAnAccountedTreatmentAndTheReturnRefusals) {
  PostedLine("医疗", "T1", "12");
  PostedLine("医疗", "T0", "8", "记", "0");  // no unit price: nothing to count back
  AccountAll();
  vx::InpatientChargeAuditWindow w;
  vx::ListView& returns = ShowReturnList(w);
  ASSERT_EQ(ColumnOf(returns, "收费项目编号"), (Strings{"T0", "T1"}));
  EXPECT_EQ(ColumnOf(returns, "数量"), (Strings{"0", "1.2"}));

  // A zero quantity stops the whole return and selects its row.
  Click(w, "按钮8");
  EXPECT_EQ(TakeMessages(), Messages{"message:您好，当前退费医疗药品项目列表中存在零数量退费项目，"
                                     "不能继续，谢谢！"});
  EXPECT_EQ(returns.selectedRow(), 0);
  // The registration gate.
  Exec("update list_zydj set [状态]='已锁定'");
  Click(w, "按钮8");
  EXPECT_EQ(TakeMessages(), Messages{"message:您好，此住院号未处理或已锁定！谢谢！"});
  Exec("update list_zydj set [状态]='已处理'");
  // Cancel in the input box changes nothing.
  returns.selectRow(1);
  quantity_.reset();
  w.askReturnQuantity();
  EXPECT_EQ(ColumnOf(returns, "数量"), (Strings{"0", "1.2"}));
  EXPECT_EQ(Value("select * from jcb_sf_zy where [收费项目]='T1'", "备注"), "");

  // The zero row removed with Delete, the treatment is returned whole: no
  // deposit receipt (the charge was not settled) and no stock.
  returns.selectRow(0);
  QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  QCoreApplication::sendEvent(&returns, &del);
  ASSERT_EQ(ColumnOf(returns, "收费项目编号"), Strings{"T1"});
  // Settled on another workstation after the list was loaded: the return
  // names the item and writes nothing.
  Exec("update jcb_sf_zy set [状态]='清' where [收费项目]='T1'");
  Click(w, "按钮8");
  EXPECT_EQ(TakeMessages(),
            Messages{"message:您好，收费项目T1名（T1）已在其他工作站变动，请重新查找病人！谢谢！"});
  EXPECT_EQ(Value("select * from jcb_sf_zy where [收费项目]='T1'", "备注"), "");
  EXPECT_EQ(Value("select * from list_sf_zy_hs_grd where [收费项目编号]='T1'", "状态"), "结");
  Exec("update jcb_sf_zy set [状态]='结' where [收费项目]='T1'");
  Click(w, "按钮8");
  EXPECT_EQ(TakeMessages(), Messages{kReturned});
  EXPECT_EQ(vx::TextToNumber(Value("select * from jcb_sf_zy where [收费项目]='T1'", "金额")), 0);
  EXPECT_EQ(Value("select count(*) as n from jcb_zy_yj", "n"), "0");
  EXPECT_EQ(Value("select count(*) as n from jcb_yf_yp", "n"), "0");
  EXPECT_EQ(Value("select * from list_sf_zy_hs_grd where [收费项目编号]='T1'", "状态"), "退");
}

TEST_F(ChargeAudit, AReturnLowersOneChargeLineWhenTheItemStandsOnSeveral) {
  // One accounting wrote the same treatment twice: a return of one unit
  // lowers one of the lines, not both.
  for (int i = 0; i < 2; ++i)
    Exec("insert into jcb_sf_zy ([住院号],[业务],[业务号],[收费类型],[收费项目],[金额],[状态],"
         "[处方号]) values ('ZY001','住院','HS0001','医疗','T1','30.00','结','CF001')");
  vx::ReturnItem item;
  item.chargeLineId = std::stoll(Column("select * from jcb_sf_zy order by [ID]", "ID").at(0));
  item.accountingNumber = "HS0001";
  item.prescription = "CF001";
  item.category = "医疗";
  item.itemCode = "T1";
  item.chargeState = "结";
  item.businessNumber = "HS0001";
  item.lineAmount = 30;
  item.unitPrice = 10;
  item.quantity = 1;
  EXPECT_EQ(vx::ReturnChargeItem(db_, "ZY001", item, vx::NewReturnMark(), vx::DateTime{2026, 12, 12, 9, 0, 0}),
            vx::ReturnOutcome::Returned);
  const Strings amounts = Column("select * from jcb_sf_zy order by [ID]", "金额");
  ASSERT_EQ(amounts.size(), 2u);
  EXPECT_EQ(vx::TextToNumber(amounts[0]), 20);
  EXPECT_EQ(vx::TextToNumber(amounts[1]), 30);
}

// A drug that stands on two lines of one prescription (30.00 and 20.00 at 10
// a unit) is accounted into two charge lines: the return list shows one row
// per line, each returns from its own line, and the refund is the whole 50.
TEST_F(ChargeAudit, AnItemOnTwoLinesIsReturnedFromEachOfItsLines) {
  Exec("insert into list_zyfyjz ([住院发药记帐号],[住院号],[状态]) values ('FY1','ZY001','已处理')");
  for (const char* amount : {"30", "20"}) {
    Exec(std::string("insert into list_zyfyjz_grd ([住院发药记帐号],[收费项目编号],[收费项目名称],"
                     "[金额],[状态],[凭证单号]) values ('FY1','D1','D1名','") +
         amount + "','记','CF1')");
    Exec("insert into list_dzcf_grd ([处方号],[类型],[收费项目编号],[收费项目名称],[状态],[单价]) "
         "values ('CF1','药品','D1','D1名','记','10')");
  }
  AccountAll();
  Exec("update jcb_sf_zy set [状态]='清'");

  vx::InpatientChargeAuditWindow w;
  vx::ListView& returns = ShowReturnList(w);
  ASSERT_EQ(returns.rowCount(), 2);
  Strings totals = ColumnOf(returns, "总额"), quantities = ColumnOf(returns, "数量");
  std::sort(totals.begin(), totals.end());
  std::sort(quantities.begin(), quantities.end());
  EXPECT_EQ(totals, (Strings{"20.00", "30.00"}));
  EXPECT_EQ(quantities, (Strings{"2", "3"}));
  Strings lines = ColumnOf(returns, "收费ID");
  EXPECT_NE(lines[0], lines[1]);

  Click(w, "按钮8");
  EXPECT_EQ(TakeMessages(), Messages{kReturned});
  EXPECT_EQ(ColumnOf(returns, "状态"), (Strings{"退", "退"}));
  for (const std::string& amount : Column("select * from jcb_sf_zy", "金额"))
    EXPECT_EQ(vx::TextToNumber(amount), 0);
  double refunded = 0;
  for (const std::string& r : Column("select * from jcb_zy_yj", "收押金金额"))
    refunded += vx::TextToNumber(r);
  EXPECT_EQ(refunded, 50);
  EXPECT_EQ(Column("select * from list_sf_zy_hs_grd", "状态"), (Strings{"退", "退"}));
}

// Two workstations return drugs into one batch at once, driven in turn: the
// other one acts between this return's read of the stock and its write (3).
// The servers let it book the batch (1) there: the whole return is undone
// and names the batch, and pressed again it adds to the other's figure.
// SQLite lets one transaction write at a time, so there the other only reads
// the stock meanwhile and books from that read once the return is written:
// its booking is refused as out of date, and read again it adds to the
// return's figure. Either way no figure is written over: every ledger row
// carries on from the one before, also for a batch that had no stock row
// yet (both would make it).
TEST_F(ChargeAudit, TwoReturnsIntoOneBatchAtOnceNeverWriteOverEachOther) {
  PostedLine("药品", "D1", "30");
  AccountAll();
  Exec("insert into list_zybfy ([发药单编号],[状态],[住院号],[处方号]) values "
       "('FY9','已发药','ZY001','CF1')");
  Exec("insert into list_zybfy_grd ([发药单编号],[药品编号],[状态],[批号],[条形码],[药品名称],"
       "[药房],[药房单位]) values ('FY9','D1','结','B7','690001','阿莫西林','住院药房','盒')");
  const bool oneWriterAtATime = folder_.engine() == "sqlite";
  auto otherWorkstationBooks = [this] {
    vx::DatabaseRef& other = db_;
    ASSERT_TRUE(vx::BeginTransaction(other)) << vx::LastDatabaseMessage(other);
    const auto read = vx::ReadPharmacyStock(other, "住院药房", "D1", "B7");
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(vx::PostPharmacyStock(other, "CF9", "住院药房", "D1", "阿莫西林", "690001", 1,
                                    read->quantity() + 1, "盒", "B7",
                                    vx::DateTime{2026, 3, 5, 9, 0, 0}, "住院退药", *read),
              vx::StockPosting::Posted);
    EXPECT_TRUE(vx::CommitTransaction(other)) << vx::LastDatabaseMessage(other);
  };
  const std::string changed =
      "message:您好，住院药房药品阿莫西林（D1）批号B7的库存已在其他工作站变动，请重新查找病人！谢谢！";
  for (const char* stock : {"5", ""}) {
    SCOPED_TRACE(*stock ? "a stocked batch" : "a batch without a stock row");
    Exec("delete from shop_num_yf_yp");
    Exec("delete from jcb_yf_yp");
    Exec("update jcb_sf_zy set [金额]='30.00',[备注]=''");
    Exec("update list_sf_zy_hs_grd set [状态]='结'");
    if (*stock)
      Exec(std::string("insert into shop_num_yf_yp ([药品编号],[药房],[批号],[药品名称],[数量],"
                       "[单位]) values ('D1','住院药房','B7','阿莫西林','") + stock + "','盒')");
    vx::InpatientChargeAuditWindow w;
    vx::ListView& returns = ShowReturnList(w);
    ASSERT_EQ(ColumnOf(returns, "数量"), Strings{"3"});
    bool booked = false;
    std::optional<vx::PharmacyStock> seenByOther;
    vx::SetWriteHook([&](vx::DatabaseRef& db, const std::string& table) {
      if (booked || &db != &w.database() || table != vx::kPharmacyStockTable) return;
      booked = true;
      if (oneWriterAtATime)
        seenByOther = vx::ReadPharmacyStock(db_, "住院药房", "D1", "B7");
      else
        otherWorkstationBooks();
    });
    Click(w, "按钮8");
    vx::SetWriteHook(nullptr);
    ASSERT_TRUE(booked);
    if (oneWriterAtATime) {
      ASSERT_TRUE(seenByOther.has_value());
      ASSERT_TRUE(vx::BeginTransaction(db_)) << vx::LastDatabaseMessage(db_);
      EXPECT_EQ(vx::PostPharmacyStock(db_, "CF9", "住院药房", "D1", "阿莫西林", "690001", 1,
                                      seenByOther->quantity() + 1, "盒", "B7",
                                      vx::DateTime{2026, 3, 5, 9, 0, 0}, "住院退药", *seenByOther),
                vx::StockPosting::Changed);
      vx::RollbackTransaction(db_);
      otherWorkstationBooks();
    }
    if (!oneWriterAtATime) {
      EXPECT_EQ(TakeMessages(), Messages{changed});
      EXPECT_EQ(ColumnOf(returns, "状态"), Strings{"结"});
      EXPECT_EQ(vx::TextToNumber(Value("select * from jcb_sf_zy", "金额")), 30);
      EXPECT_EQ(Value("select * from jcb_sf_zy", "备注"), "");
      EXPECT_EQ(Value("select * from list_sf_zy_hs_grd", "状态"), "结");
      EXPECT_EQ(Column("select * from jcb_yf_yp", "入库数量"), Strings{"1"});
      Click(w, "按钮8");
    }
    EXPECT_EQ(TakeMessages(), Messages{kReturned});
    EXPECT_EQ(vx::TextToNumber(Value("select * from jcb_sf_zy", "金额")), 0);
    double figure = vx::TextToNumber(stock);
    const Strings received = Column("select * from jcb_yf_yp order by [ID]", "入库数量");
    const Strings balances = Column("select * from jcb_yf_yp order by [ID]", "结存数量");
    ASSERT_EQ(received.size(), 2u);
    for (std::size_t k = 0; k < received.size(); ++k) {
      figure += vx::TextToNumber(received[k]);
      EXPECT_EQ(balances[k], vx::PlainNumberText(figure)) << k;
    }
    EXPECT_EQ(Column("select * from shop_num_yf_yp", "数量"),
              Strings{vx::PlainNumberText(vx::TextToNumber(stock) + 4)});
  }
}

TEST_F(ChargeAudit, StockOfABatchNotYetStockedIsCreatedWithTheQuantity) {
  const auto read = vx::ReadPharmacyStock(db_, "住院药房", "D2", "B1");
  ASSERT_TRUE(read.has_value());
  EXPECT_FALSE(read->stocked);
  ASSERT_EQ(vx::PostPharmacyStock(db_, "CF1", "住院药房", "D2", "布洛芬", "690002", 2,
                                  read->quantity() + 2, "盒", "B1",
                                  vx::DateTime{2026, 1, 9, 10, 0, 0}, "住院退药", *read),
            vx::StockPosting::Posted);
  EXPECT_EQ(Value("select * from shop_num_yf_yp", "数量"), "2");
  EXPECT_EQ(Value("select * from shop_num_yf_yp", "条形码"), "690002");
  EXPECT_EQ(Value("select * from shop_num_yf_yp", "最新入库日期"), "2026-1-9");
  EXPECT_EQ(Value("select * from jcb_yf_yp", "结存数量"), "2");
  EXPECT_DOUBLE_EQ(vx::PharmacyStockQuantity(db_, "住院药房", "D2", "B1"), 2);
  EXPECT_DOUBLE_EQ(vx::PharmacyStockQuantity(db_, "住院药房", "D2", "B2"), 0);
  EXPECT_DOUBLE_EQ(vx::ReturnableQuantity(30, 0), 0);
  EXPECT_DOUBLE_EQ(vx::ReturnableQuantity(30, 10), 3);
}

TEST(ReturnQuantity, NoMoreThanTheLineHoldsAndNothingWithoutAUnitPrice) {
  struct Case {
    double quantity, lineAmount, unitPrice;
    bool exceeds;
  };
  const Case cases[] = {
      {3, 30, 10, false},     {3.0001, 30, 10, false},  // within the cent
      {3.01, 30, 10, true},   {2.6667, 8, 3, false},    // the rounded rest returns whole
      {-1, 30, 10, true},     {0, 30, 10, false},
      {1, 8, 0, true},        {0, 8, 0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(vx::ExceedsReturnable(c.quantity, c.lineAmount, c.unitPrice), c.exceeds)
        << c.quantity << " of " << c.lineAmount << " at " << c.unitPrice;
}

TEST(ReturnQuantity, TheLastReturnOfALineTakesTheRestOfItsAmount) {
  struct Case {
    double quantity, lineAmount, unitPrice, amount;
  };
  const Case cases[] = {
      {1, 30, 10, 10},          {3, 30, 10, 30},             {2.5, 30, 10, 25},
      {3, 1000, 333.33, 1000},  {2, 1000, 333.33, 666.66},   {1, 333.34, 333.33, 333.34},
      {2.6667, 8, 3, 8},        {1, 8, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(vx::ReturnAmount(c.quantity, c.lineAmount, c.unitPrice), c.amount)
        << c.quantity << " of " << c.lineAmount << " at " << c.unitPrice;
}

TEST_F(ChargeAudit, AColumnTheUserMayNotSeeStaysBlankAndStillCounts) {
  Exec("insert into system_col_limit ([用户名],[屏蔽字段名称]) values ('tester','金额')");
  PostedLine("医疗", "T1", "12.5");
  PostedLine("医疗", "T2", "7.25");
  vx::InpatientChargeAuditWindow w;
  ASSERT_TRUE(w.create());
  w.lookUpPatient("ZY001");
  TakeMessages();
  vx::ListView& treatments = List(w, "医疗框");
  const int amount = treatments.columnByTitle("金额");
  vx::InpatientChargeAuditWindow::setTicked(treatments, 0, false);
  EXPECT_FALSE(vx::InpatientChargeAuditWindow::isTicked(treatments, 0));
  EXPECT_TRUE(vx::InpatientChargeAuditWindow::isTicked(treatments, 1));
  EXPECT_EQ(treatments.cellText(1, amount), "");
  EXPECT_EQ(treatments.trueValue(1, amount), "7.25");
  Click(w, "按钮7");
  EXPECT_EQ(w.fieldText("金额"), "7.25");
}

// The window as the desktop opens it: the export 住院费用核算 of the built
// Vextodll.so, with no patient, found as the active modal window, pictured
// and closed by its frame.
TEST_F(ChargeAudit, OpensThroughTheExportAndClosesByItsFrame) {
  ASSERT_EQ(vx::test::WriteSystemInfoFile(folder_.file("lib/systeminfo.dat"), ""),
            vx::DataFileStatus::Ok);
  std::filesystem::copy_file(std::string(std::getenv("VX_BIN_DIR")) + "/Vextodll.so",
                             folder_.file("Vextodll.so"));
  std::string name, title, number, picture;
  QSize size;
  Strings tabs;
  const int result =
      vx::test::CallExportAndLook(folder_.path(), "住院费用核算", "", "", [&](QWidget* w) {
        name = w->objectName().toStdString();
        size = w->size();
        title = vx::test::FrameTitle(w);
        if (auto* edit = w->findChild<QWidget*>(QStringLiteral("住院费用核算号")))
          number = edit->property("text").toString().toStdString();
        if (auto* t = w->findChild<QTabWidget*>(QStringLiteral("选择夹1")))
          for (int i = 0; i < t->count(); ++i) tabs.push_back(t->tabText(i).toStdString());
        picture = folder_.file("charge_audit_window.png");
        if (!vx::test::SavePicture(w, picture, "charge_audit_window_export.png")) picture.clear();
      });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(name, "InpatientChargeAuditWindow");
  EXPECT_EQ(title, "住院费用核算");
  EXPECT_EQ(size, QSize(800, 502));
  EXPECT_EQ(number.substr(0, 2), "HS");
  EXPECT_EQ(tabs, (Strings{"处方", "医疗", "药品"}));
  EXPECT_FALSE(picture.empty());
}

}  // namespace
