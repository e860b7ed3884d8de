// The charge checks of the patient lookups, on the engine chosen by
// VX_TEST_ENGINE: their questions, what an answer calls, and the real ward
// posting module behind the unposted-prescription check.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "inpatient/charge_checks.h"
#include "inpatient/library_entry.h"
#include "inpatient/module_globals.h"
#include "platform/module/module_call.h"
#include "platform/ui/list_view.h"
#include "suite/wardpost/prescription_posting.h"
#include "tests/inpatient/money_fixture.h"
#include "tests/support/gui_test_app.h"

namespace {

// One captured call. Window opens are stored as {"open", patient, form}, so posting calls and
// window opens fit one list. The defaulted == lets EXPECT_EQ compare whole call lists in order.
struct Call {
  std::string function, patient, argument;
  bool operator==(const Call&) const = default;
};

// Both hooks are swapped for recorders that append to calls_ and return 1. A test therefore sees
// what each answer triggers without loading the ward posting module or opening a window.
class ChargeChecks : public vx::test::MoneyDatabase {
 protected:
  void SetUp() override {
    MoneyDatabase::SetUp();
    // The posting hook records the function name, the patient and the prescription number, in the
    // order the check makes the calls.
    vx::SetWardPostCall([this](const std::string& f, const std::string& p, const std::string& rx) {
      calls_.push_back({f, p, rx});
      return 1;
    });
    vx::SetPatientWindowOpener([this](const std::string& form, const std::string& p) {
      calls_.push_back({"open", p, form});
      return 1;
    });
  }
  // Both hooks go back to nullptr, so a later fixture or test that does not set them reaches the
  // real module and the real windows.
  void TearDown() override {
    vx::SetWardPostCall(nullptr);
    vx::SetPatientWindowOpener(nullptr);
  }

  // The insert is built by concatenation, so each argument lands between single quotes exactly as
  // given. The tests pass only plain codes and dates.
  void Prescription(const std::string& rx, const std::string& patient, const std::string& date,
                    const std::string& state) {
    Exec("insert into list_dzcf ([处方号],[住院号],[处方日期],[状态]) values ('" + rx + "','" +
         patient + "','" + date + "','" + state + "')");
  }
  // The item name is the code followed by 名. The price defaults to "10", so only the posting tests
  // set a price.
  void Item(const std::string& rx, const std::string& category, const std::string& code,
            const std::string& state, const std::string& price = "10") {
    Exec("insert into list_dzcf_grd ([处方号],[类型],[收费项目编号],[收费项目名称],[状态],[单价]) "
         "values ('" + rx + "','" + category + "','" + code + "','" + code + "名','" + state +
         "','" + price + "')");
  }
  // Each prompt is flattened to "what:text", for example "confirm:住院号：ZY001…", so a whole run of
  // questions compares as one vector.
  std::vector<std::string> Questions() {
    std::vector<std::string> out;
    for (auto& e : port_.entries) out.push_back(e.what + ":" + e.text);
    return out;
  }

  std::vector<Call> calls_;
};

// CF001 is issued and holds two unposted drug lines plus an already posted treatment line, so it
// raises one drug question and no treatment question. CF002 is not issued, so its unposted lines
// raise nothing. No answers are queued and the question is accepted, so 住院发药记帐 runs once for
// CF001.
TEST_F(ChargeChecks, UnpostedDrugLinesOfAnIssuedPrescriptionAskOnceAndPostOnOk) {
  Prescription("CF001", "ZY001", "2024-3-5", "已处理");
  Item("CF001", "药品", "D1", "未");
  Item("CF001", "药品", "D2", "未");
  Item("CF001", "医疗", "T1", "记");  // posted already
  Prescription("CF002", "ZY001", "2024-3-6", "未处理");  // held: not issued
  Item("CF002", "药品", "D3", "未");
  Item("CF002", "医疗", "T3", "未");

  vx::CheckUnpostedPrescriptions(db_, "ZY001");
  EXPECT_EQ(Questions(), std::vector<std::string>{
                             "confirm:住院号：ZY001\r\n关联处方：CF001存在未记帐药品！\r\n"
                             "是否立即进行记帐处理？"});
  EXPECT_EQ(calls_, (std::vector<Call>{{"住院发药记帐", "ZY001", "CF001"}}));
}

TEST_F(ChargeChecks, EachPrescriptionAsksForDrugsThenTreatmentsAndCancelPostsNothing) {
  Prescription("CF010", "ZY001", "2024-10-2", "已处理");
  Item("CF010", "医疗", "T1", "未");
  Prescription("CF009", "ZY001", "2024-9-30", "已处理");
  Item("CF009", "医疗", "T2", "未");
  Item("CF009", "药品", "D2", "未");
  Prescription("CF099", "ZY002", "2024-1-1", "已处理");  // another patient
  Item("CF099", "药品", "D9", "未");
  // Answers are used in question order. The CF009 drug question is declined, so nothing is posted
  // for it. The CF009 and CF010 treatment questions are accepted, which gives two 住院治疗记帐 calls.
  // CF099 belongs to ZY002 and is never asked about.
  port_.answers = {false, true, true};

  // Dates are compared as dates: 2024-9-30 comes before 2024-10-2.
  vx::CheckUnpostedPrescriptions(db_, "ZY001");
  ASSERT_EQ(port_.entries.size(), 3u);
  EXPECT_NE(port_.entries[0].text.find("CF009存在未记帐药品"), std::string::npos);
  EXPECT_NE(port_.entries[1].text.find("CF009存在未记帐医疗"), std::string::npos);
  EXPECT_NE(port_.entries[2].text.find("CF010存在未记帐医疗"), std::string::npos);
  EXPECT_EQ(calls_, (std::vector<Call>{{"住院治疗记帐", "ZY001", "CF009"},
                                       {"住院治疗记帐", "ZY001", "CF010"}}));

  // With a list, its rows in list order (the prescription column read whatever
  // else the list holds).
  port_.entries.clear();
  calls_.clear();
  // The list's column 1 is captioned 处方号 and holds the prescription numbers. CF404 has no lines,
  // so only CF010 and CF009 produce questions, in list order rather than date order.
  vx::ListView list;
  for (const char* title : {"*", "处方号", "状态"}) list.appendColumn(title, 60);
  for (const char* rx : {"CF010", "CF404", "CF009"}) list.setCell(list.appendRow(""), 1, rx);
  // The queued answers are already used up, so every question now gets the default answer, which
  // is no, and calls_ must stay empty.
  port_.defaultAnswer = false;
  vx::CheckUnpostedPrescriptions(db_, "ZY001", list);
  ASSERT_EQ(port_.entries.size(), 3u);
  EXPECT_NE(port_.entries[0].text.find("CF010存在未记帐医疗"), std::string::npos);
  EXPECT_NE(port_.entries[1].text.find("CF009存在未记帐药品"), std::string::npos);
  EXPECT_TRUE(calls_.empty());
}

TEST_F(ChargeChecks, PostedLinesInBothFormsAskOnceAndOkOpensTheAccounting) {
  // With no posting documents at all, the check asks nothing.
  vx::CheckUnauditedPostings(db_, "ZY001");
  EXPECT_TRUE(port_.entries.empty());

  // ZY001 now has a posted treatment line (记) and a posted drug line (记) beside one already
  // accounted (结). ZY002's only line is 结, so only ZY001 has work left.
  Exec("insert into list_zyzljz ([住院治疗记帐号],[住院号]) values ('ZL01','ZY001')");
  Exec("insert into list_zyzljz_grd ([住院治疗记帐号],[收费项目编号],[状态]) values "
       "('ZL01','T1','记')");
  Exec("insert into list_zyfyjz ([住院发药记帐号],[住院号]) values ('FY01','ZY001')");
  Exec("insert into list_zyfyjz_grd ([住院发药记帐号],[收费项目编号],[状态]) values "
       "('FY01','D1','记'),('FY01','D2','结')");
  Exec("insert into list_zyfyjz ([住院发药记帐号],[住院号]) values ('FY02','ZY002')");
  Exec("insert into list_zyfyjz_grd ([住院发药记帐号],[收费项目编号],[状态]) values "
       "('FY02','D5','结')");

  // The first check takes the queued no. The second falls back to the default answer and opens
  // 住院费用核算 for ZY001. Both checks ask the same single question, however many lines are posted.
  port_.answers = {false};
  vx::CheckUnauditedPostings(db_, "ZY001");
  vx::CheckUnauditedPostings(db_, "ZY001");
  vx::CheckUnauditedPostings(db_, "ZY002");  // accounted already: nothing asked
  EXPECT_EQ(Questions(),
            (std::vector<std::string>{
                "confirm:住院号：ZY001\r\n存在未核算医疗药品！是否立即进行核算处理？",
                "confirm:住院号：ZY001\r\n存在未核算医疗药品！是否立即进行核算处理？"}));
  EXPECT_EQ(calls_, (std::vector<Call>{{"open", "ZY001", "住院费用核算"}}));
}

TEST_F(ChargeChecks, UnsettledChargesAskWithBothSumsAndOkOpensTheSettlement) {
  auto charge = [&](const std::string& patient, const std::string& amount, const char* state) {
    Exec("insert into jcb_sf_zy ([住院号],[金额],[状态]) values ('" + patient + "','" + amount +
         "','" + state + "')");
  };
  vx::CheckSettlementComplete(db_, "ZY000");  // no charge line at all
  charge("ZY001", "200.00", "清");
  charge("ZY001", "300.00", "清");
  // ZY000 has no charge lines and ZY001's lines are all 清, so neither asks. ZY003's eleven lines
  // are also all 清.
  vx::CheckSettlementComplete(db_, "ZY001");  // 500.00 of 500.00 settled
  // Many tenths settled in full: the sums agree to the cent.
  for (int i = 0; i < 10; ++i) charge("ZY003", "0.10", "清");
  charge("ZY003", "0.30", "清");
  vx::CheckSettlementComplete(db_, "ZY003");
  EXPECT_TRUE(port_.entries.empty());

  charge("ZY002", "300.00", "清");
  charge("ZY002", "200.00", "结");
  // The total counts every line and the settled sum counts only 清: 300 + 200 = 500 against 300.
  // The question shows both sums without decimals, and the default answer opens 住院费用结帐.
  vx::CheckSettlementComplete(db_, "ZY002");
  EXPECT_EQ(Questions(), std::vector<std::string>{
                             "confirm:住院号：ZY002\r\n住院费用总额：500\r\n费用结清总额：300\r\n"
                             "未完成住院费用结帐！是否立即进行结帐处理？"});
  EXPECT_EQ(calls_, (std::vector<Call>{{"open", "ZY002", "住院费用结帐"}}));
}

TEST_F(ChargeChecks, OkOpensTheLibrarysWindowForThePatientOnTheLibrarysConnection) {
  // Clearing the opener sends an accepted question down the library's own path. That path is
  // checked through the registered business windows.
  vx::SetPatientWindowOpener(nullptr);
  vx::Globals().databaseRefAddress = 4242;
  std::vector<Call> shown;
  for (const char* form : {"住院费用核算", "住院费用结帐"})
    vx::RegisterBusinessWindow(form, [&shown, form] {
      shown.push_back({form, vx::Globals().presetPatientNumber,
                       std::to_string(vx::Globals().databaseRefAddress)});
    });
  Exec("insert into list_zyzljz ([住院治疗记帐号],[住院号]) values ('ZL01','ZY001')");
  Exec("insert into list_zyzljz_grd ([住院治疗记帐号],[收费项目编号],[状态]) values "
       "('ZL01','T1','记')");
  // The posted treatment line triggers the accounting question, and the unsettled 20 triggers the
  // settlement question. Both are accepted by default.
  Exec("insert into jcb_sf_zy ([住院号],[金额],[状态]) values ('ZY001','20','结')");

  vx::CheckUnauditedPostings(db_, "ZY001");
  vx::CheckSettlementComplete(db_, "ZY001");
  // Passing an empty callback unregisters the windows, and the globals are reset so later tests
  // start from default values.
  for (const char* form : {"住院费用核算", "住院费用结帐"}) vx::RegisterBusinessWindow(form, {});
  vx::Globals() = vx::ModuleGlobals{};
  EXPECT_EQ(shown, (std::vector<Call>{{"住院费用核算", "ZY001", "4242"},
                                      {"住院费用结帐", "ZY001", "4242"}}));
}

// The ward posting module itself, loaded from the program folder as the
// library loads it.
class WardPostModule : public ChargeChecks {
 protected:
  // Only the posting hook is cleared, so CheckUnpostedPrescriptions reaches the real module. The
  // window opener stays a recorder.
  void SetUp() override {
    ChargeChecks::SetUp();
    // If the base setup failed or skipped, the module is not copied and the test body does not
    // run.
    if (HasFatalFailure() || IsSkipped()) return;
    vx::SetWardPostCall(nullptr);
    // VX_BIN_DIR must point at the build output. The module is copied into the test folder, where
    // the library loads it from.
    const char* bin = std::getenv("VX_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    std::filesystem::copy_file(std::string(bin) + "/wardpost.so", folder_.file("wardpost.so"));
  }
  void TearDown() override {
    // The posting test stores the address of db_ here. Zeroing it stops a later test from handing
    // on a connection that no longer exists.
    vx::Globals().databaseRefAddress = 0;
    ChargeChecks::TearDown();
  }
};

// CF001 has two unposted drugs (12.5 and 3), one unposted treatment (40) and one returned drug
// (退). The drug question is accepted and the treatment question declined.
TEST_F(WardPostModule, PostsTheIssuedPrescriptionOnceOnTheCallersConnection) {
  Prescription("CF001", "ZY001", "2024-3-5", "已处理");
  Item("CF001", "药品", "D1", "未", "12.5");
  Item("CF001", "药品", "D2", "未", "3");
  Item("CF001", "医疗", "T1", "未", "40");
  Item("CF001", "药品", "D3", "退");
  // The caller's connection reaches the module through the library's
  // connection reference.
  vx::Globals().databaseRefAddress = reinterpret_cast<intptr_t>(&db_);
  // Without the settings file the module could not open a connection of its
  // own (it would end the program): it must work on the one it was handed.
  std::filesystem::rename(folder_.file("lib/Connect.dat"), folder_.file("lib/Connect.away"));
  port_.answers = {true, false};

  vx::CheckUnpostedPrescriptions(db_, "ZY001");
  // The settings file is restored before any ASSERT can end the test, so a failure does not leave
  // it renamed for the tests that follow.
  std::filesystem::rename(folder_.file("lib/Connect.away"), folder_.file("lib/Connect.dat"));
  ASSERT_EQ(port_.entries.size(), 2u);
  // A single drug document is written for ZY001. Its number starts with FY and ends in 0001. It
  // carries only D1 and D2, marked 记, with prices 12.50 and 3.00 and CF001 as the voucher. On the
  // prescription, only those two lines change to 记.
  EXPECT_EQ(Column("select * from list_zyfyjz", "住院号"), std::vector<std::string>{"ZY001"});
  const std::vector<std::string> number = Column("select * from list_zyfyjz", "住院发药记帐号");
  ASSERT_EQ(number.size(), 1u);
  EXPECT_EQ(number[0].substr(0, 2), "FY");
  EXPECT_EQ(number[0].substr(number[0].size() - 4), "0001");
  EXPECT_EQ(Column("select * from list_zyfyjz_grd order by [ID]", "收费项目编号"),
            (std::vector<std::string>{"D1", "D2"}));
  EXPECT_EQ(Column("select * from list_zyfyjz_grd order by [ID]", "状态"),
            (std::vector<std::string>{"记", "记"}));
  EXPECT_EQ(Column("select * from list_zyfyjz_grd order by [ID]", "金额"),
            (std::vector<std::string>{"12.50", "3.00"}));
  EXPECT_EQ(Column("select * from list_zyfyjz_grd order by [ID]", "凭证单号"),
            (std::vector<std::string>{"CF001", "CF001"}));
  EXPECT_EQ(Column("select * from list_zyfyjz_grd", "住院发药记帐号"),
            (std::vector<std::string>{number[0], number[0]}));
  EXPECT_EQ(Column("select * from list_dzcf_grd order by [ID]", "状态"),
            (std::vector<std::string>{"记", "记", "未", "退"}));

  // The drugs no longer count as unposted; the posted lines wait for the
  // accounting.
  port_.entries.clear();
  port_.answers = {false, false};
  // Only the declined treatment is still asked about. The accounting check then adds one more
  // question for the newly posted drug lines. It is declined, so no window opens.
  vx::CheckUnpostedPrescriptions(db_, "ZY001");
  ASSERT_EQ(port_.entries.size(), 1u);
  EXPECT_NE(port_.entries[0].text.find("存在未记帐医疗"), std::string::npos);
  vx::CheckUnauditedPostings(db_, "ZY001");
  EXPECT_EQ(port_.entries.size(), 2u);
  EXPECT_TRUE(calls_.empty());
}

TEST_F(WardPostModule, OpensItsOwnConnectionWithoutAReferenceAndPostsNothingForAHeldOne) {
  Prescription("CF001", "ZY001", "2024-3-5", "已处理");
  Item("CF001", "医疗", "T1", "未", "40");
  Prescription("CF002", "ZY001", "2024-3-6", "已处理");
  Item("CF002", "医疗", "T2", "未", "5");
  // With a zero reference the module must open its own connection from Connect.dat, which stays in
  // place in this test.
  vx::Globals().databaseRefAddress = 0;  // "0": no connection to borrow
  port_.answers = {true, true};
  vx::CheckUnpostedPrescriptions(db_, "ZY001");

  // Both accepted treatment postings create separate documents with distinct numbers, one per
  // prescription. The form's 流水 counter then reads 3.
  EXPECT_EQ(Column("select * from list_zyzljz order by [ID]", "住院号").size(), 2u);
  const auto numbers = Column("select * from list_zyzljz order by [ID]", "住院治疗记帐号");
  ASSERT_EQ(numbers.size(), 2u);
  EXPECT_NE(numbers[0], numbers[1]);
  EXPECT_EQ(Column("select * from list_zyzljz_grd order by [ID]", "凭证单号"),
            (std::vector<std::string>{"CF001", "CF002"}));
  EXPECT_EQ(Column("select * from setup_biaodan where [表单名称]='住院治疗记帐'", "流水"),
            std::vector<std::string>{"3"});

  // A prescription put on hold afterwards is not posted even when asked.
  Exec("update list_dzcf set [状态]='未处理' where [处方号]='CF002'");
  Exec("update list_dzcf_grd set [状态]='未' where [处方号]='CF002'");
  EXPECT_EQ(vx::CallModuleFunction(folder_.path(), "wardpost.dll", "住院治疗记帐", 0, "0",
                                   "ZY001", "CF002"),
            0);
  EXPECT_EQ(Column("select * from list_zyzljz", "ID").size(), 2u);
}

// A posting whose lines or document cannot be written gives its prescription
// lines back, so they are offered for posting again instead of being lost.
TEST_F(ChargeChecks, APostingThatCannotBeWrittenLeavesThePrescriptionLinesUnposted) {
  Prescription("CF001", "ZY001", "2024-3-5", "已处理");
  Item("CF001", "药品", "D1", "未", "12.5");
  Item("CF001", "药品", "D2", "未", "3");

  // Pointing the drug form's line table at a missing table makes line writing fail. Nothing is
  // posted and both prescription lines stay 未.
  Exec("update setup_biaodan set [表]='no_such_lines' where [表单名称]='住院发药记帐'");
  vx::PrescriptionPostingResult result = vx::PostPrescriptionItems(db_, "ZY001", "CF001", "药品");
  EXPECT_EQ(result.posted, 0);
  EXPECT_EQ(Column("select * from list_dzcf_grd order by [ID]", "状态"),
            (std::vector<std::string>{"未", "未"}));

  // With the line table restored but the document table missing, the posting still fails. No
  // document number is returned, no posting lines are left behind, and the prescription lines stay
  // 未.
  Exec("update setup_biaodan set [表]='list_zyfyjz_grd', [库]='no_such_documents' "
       "where [表单名称]='住院发药记帐'");
  result = vx::PostPrescriptionItems(db_, "ZY001", "CF001", "药品");
  EXPECT_EQ(result.posted, 0);
  EXPECT_TRUE(result.documentNumber.empty());
  EXPECT_TRUE(Column("select * from list_zyfyjz_grd", "ID").empty());
  EXPECT_EQ(Column("select * from list_dzcf_grd order by [ID]", "状态"),
            (std::vector<std::string>{"未", "未"}));
}

}  // namespace
