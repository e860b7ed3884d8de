// The deposit ledger and a patient's money figures, on the engine chosen by
// VX_TEST_ENGINE (the same cases on SQLite, PostgreSQL and MariaDB).
#include <gtest/gtest.h>

#include "inpatient/deposit_ledger.h"
#include "inpatient/patient_money.h"
#include "shared/number_text.h"
#include "tests/inpatient/money_fixture.h"
#include "tests/support/answer_matchers.h"

namespace {

using vx::AmountInCents;

// Fixture for ledger tests: reads one patient's rows from jcb_zy_yj back as text, so each test can
// check the amounts and balance snapshot that every posting wrote.
class DepositLedger : public vx::test::MoneyDatabase {
 protected:
  struct Row {
    std::string received, deducted, balance, date, text, terminal;
  };
  // Ordering by [ID] returns rows in posting order, which the index-based running-balance checks
  // below depend on.
  std::vector<Row> Rows(const std::string& patient) {
    vx::QueryResult r = vx::test::Reached(vx::RunQuery(
        db_, "select * from jcb_zy_yj where [住院号]='" + patient + "' order by [ID]"));
    std::vector<Row> rows;
    for (r.moveFirst(); !r.atEnd(); r.moveNext())
      rows.push_back({r.text("收押金金额"), r.text("扣费金额"), r.text("押金余额"),
                      r.text("结存日期"), r.text("描述"), r.text("机台号")});
    return rows;
  }
  // Only the date part reaches 结存日期, written without leading zeros, so this moment is checked as
  // "2024-3-5".
  const vx::DateTime kDay{2024, 3, 5, 14, 30, 0};
};

// Amounts are passed in cents: 100000 is 1000.00 received and 150000 is 1500.00 deducted, so the
// balance goes 1000 then 1000 − 1500 = −500. Both postings must return 1, and port_ must record no
// entries.
TEST_F(DepositLedger, ReceiptThenLargerDeductionRunsTheBalanceBelowZero) {
  EXPECT_EQ(vx::test::Reached(vx::DepositBalance(db_, "ZY001")), 0.0);
  ASSERT_EQ(vx::PostDepositLedger(db_, "ZY001", vx::kDepositReceipt, 100000, kDay,
                                  "预收押金 - YS2403050001"),
            1);
  ASSERT_EQ(vx::PostDepositLedger(db_, "ZY001", vx::kDepositDeduction, 150000, kDay,
                                  "押金退费 - TF2403050001"),
            1);
  auto rows = Rows("ZY001");
  ASSERT_EQ(rows.size(), 2u);
  // The amount column of a row's kind carries the amount; the other keeps its
  // default. Amount columns are numbers on the servers, so compare values.
  EXPECT_EQ(vx::TextToNumber(rows[0].received), 1000);
  EXPECT_EQ(vx::TextToNumber(rows[0].deducted), 0);
  // The snapshot is compared as text, so its written form is checked as well as its value.
  EXPECT_EQ(rows[0].balance, "1000");
  EXPECT_EQ(rows[0].date, "2024-3-5");
  EXPECT_EQ(rows[0].text, "预收押金 - YS2403050001");
  EXPECT_EQ(rows[0].terminal, "JT07");
  EXPECT_EQ(vx::TextToNumber(rows[1].deducted), 1500);
  EXPECT_EQ(vx::TextToNumber(rows[1].received), 0);
  EXPECT_EQ(rows[1].balance, "-500");
  EXPECT_EQ(vx::test::Reached(vx::SumDepositReceived(db_, "ZY001")), 1000);
  EXPECT_EQ(vx::test::Reached(vx::SumDepositDeducted(db_, "ZY001")), 1500);
  EXPECT_EQ(vx::test::Reached(vx::DepositBalance(db_, "ZY001")), -500);
  EXPECT_TRUE(port_.entries.empty());
}

// Kind 0 is a receipt and any other kind deducts. Trace: 0 gives a balance of 0, kind 2 with 2000
// cents gives −20, and kind −1 with 500 cents gives −25.
TEST_F(DepositLedger, EveryKindButZeroDeductsAndZeroAmountsStillPost) {
  vx::PostDepositLedger(db_, "ZY002", vx::kDepositReceipt, 0, kDay, "预收押金 - A");
  vx::PostDepositLedger(db_, "ZY002", 2, 2000, kDay, "住院结帐 - B");
  vx::PostDepositLedger(db_, "ZY002", -1, 500, kDay, "住院结帐 - C");
  auto rows = Rows("ZY002");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].balance, "0");
  EXPECT_EQ(vx::TextToNumber(rows[1].deducted), 20);
  EXPECT_EQ(rows[1].balance, "-20");
  EXPECT_EQ(rows[2].balance, "-25");
  EXPECT_EQ(vx::test::Reached(vx::DepositBalance(db_, "ZY002")), -25);
}

TEST_F(DepositLedger, LargeAndFractionalAmountsBalanceToTheCent) {
  // Sums of this size lose cents in single precision (1234567.89 reads as
  // 1234567.875), and many tenths do not add up exactly in binary.
  struct Move {
    int kind;
    long long cents;
  };
  // Receipts come to 1234567891 + 123456789 + 10 + 20 + 7 = 1358024717 cents. Deductions come to
  // 30 + 999999999 + 123456788 = 1123456817 cents. The difference is 234567900 cents.
  const Move moves[] = {{0, 1234567891}, {0, 123456789}, {1, 30}, {0, 10},
                        {0, 20},         {1, 999999999}, {0, 7},  {1, 123456788}};
  long long expected = 0;
  for (const Move& m : moves) {
    ASSERT_EQ(vx::PostDepositLedger(db_, "ZY003", m.kind, m.cents, kDay, "预收押金 - X"), 1);
    expected += (m.kind == 0 ? 1 : -1) * m.cents;
  }
  // Thirty receipts of 10 cents add 300 cents. The balance becomes 234568200 cents (2345682.00),
  // and the amount received becomes 13580250.17.
  for (int i = 0; i < 30; ++i)
    vx::PostDepositLedger(db_, "ZY003", vx::kDepositReceipt, 10, kDay, "预收押金 - T");
  expected += 300;

  EXPECT_EQ(AmountInCents(vx::test::Reached(vx::DepositBalance(db_, "ZY003"))), expected);
  EXPECT_EQ(vx::FormatAmount(vx::test::Reached(vx::DepositBalance(db_, "ZY003"))), "2345682.00");
  EXPECT_EQ(vx::FormatAmount(vx::test::Reached(vx::SumDepositReceived(db_, "ZY003"))), "13580250.17");
  // Each row's snapshot is the running balance to the cent.
  auto rows = Rows("ZY003");
  // After the first two receipts the balance is 12345678.91 + 1234567.89 = 13580246.80, which the
  // snapshot writes as "13580246.8".
  EXPECT_EQ(rows[1].balance, "13580246.8");
  EXPECT_EQ(rows.back().balance, "2345682");
}

// Postings for one patient must not show up in another's figures: 30000 cents gives 300 for ZY'9
// and 5000 cents gives 50 for ZY9. The quotes in the values are stored as they were given.
TEST_F(DepositLedger, FiguresBelongToOnePatientAndQuotesStayInTheValue) {
  const std::string odd = "ZY'9";
  vx::PostDepositLedger(db_, odd, vx::kDepositReceipt, 30000, kDay, "预收押金 - O'Hara");
  vx::PostDepositLedger(db_, "ZY9", vx::kDepositReceipt, 5000, kDay, "预收押金 - Y");
  EXPECT_EQ(vx::test::Reached(vx::DepositBalance(db_, odd)), 300);
  EXPECT_EQ(vx::test::Reached(vx::DepositBalance(db_, "ZY9")), 50);
  // The literal doubles the quote so that the query finds the row stored under ZY'9.
  EXPECT_EQ(Column("select * from jcb_zy_yj where [住院号]='ZY''9'", "描述"),
            std::vector<std::string>{"预收押金 - O'Hara"});
}

TEST_F(DepositLedger, LoginWithoutTerminalPostsAnEmptyTerminal) {
  // The login written here carries no terminal, so the posting's 机台号 comes out as an empty string.
  folder_.WriteUserInfo("nobody");
  vx::PostDepositLedger(db_, "ZY004", vx::kDepositReceipt, 1000, kDay, "预收押金 - Z");
  EXPECT_EQ(Rows("ZY004").at(0).terminal, "");
}

class PatientMoney : public vx::test::MoneyDatabase {
 protected:
  // Amounts are inserted as raw text, so the sums below are read from whatever the engine stores
  // for that text.
  void Charge(const std::string& patient, const std::string& amount, const std::string& state) {
    Exec("insert into jcb_sf_zy ([住院号],[金额],[状态]) values ('" + patient + "','" + amount +
         "','" + state + "')");
  }
};

TEST_F(PatientMoney, UnsettledChargesAreTotalLessSettledToTheCent) {
  EXPECT_EQ(vx::test::Reached(vx::SumCharges(db_, "ZY001")), 0);
  EXPECT_EQ(vx::test::Reached(vx::UnsettledCharges(db_, "ZY001")), 0);
  Charge("ZY001", "0.1", "结");
  Charge("ZY001", "0.2", "结");
  // Exactly 0.30, not the single-precision 0.30000001192.
  EXPECT_EQ(vx::test::Reached(vx::UnsettledCharges(db_, "ZY001")), 0.3);
  EXPECT_EQ(vx::test::Reached(vx::SumCharges(db_, "ZY001")), 0.3);

  // A 清 charge counts as settled, and all others count as unsettled. For ZY002 the total is
  // 1234567.89 + 7654321.01 + 0.05 = 8888888.95, and the unsettled part is that total less
  // 1234567.94, which is 7654321.01.
  Charge("ZY002", "1234567.89", "清");
  Charge("ZY002", "7654321.01", "结");
  Charge("ZY002", "0.05", "清");
  Charge("ZY003", "99", "结");  // another patient
  EXPECT_EQ(AmountInCents(vx::test::Reached(vx::SumCharges(db_, "ZY002"))), 888888895);
  EXPECT_EQ(AmountInCents(vx::test::Reached(vx::UnsettledCharges(db_, "ZY002"))), 765432101);
}

// The thresholds are read through the registration's 住院通知号 from list_zytz, here 3000 and 500.5 for
// ZY001.
TEST_F(PatientMoney, NoticeThresholdsComeFromTheNoticeOfTheRegistration) {
  Exec("insert into list_zytz ([住院通知号],[最低押金],[押金警戒金额]) values "
       "('ZT01','3000','500.5')");
  Exec("insert into list_zydj ([住院号],[住院通知号],[状态]) values ('ZY001','ZT01','已锁定')");
  Exec("insert into list_zydj ([住院号],[住院通知号]) values ('ZY002','')");
  Exec("insert into list_zydj ([住院号],[住院通知号]) values ('ZY003','ZT99')");
  // The registration's state is not looked at.
  EXPECT_EQ(vx::test::Reached(vx::NoticeMinimumDeposit(db_, "ZY001")), 3000);
  EXPECT_EQ(vx::test::Reached(vx::NoticeDepositAlert(db_, "ZY001")), 500.5);
  // Each of these yields 0: ZY002 has an empty notice number, ZY003 names a notice that does not
  // exist, and ZY404 has no registration.
  for (const char* patient : {"ZY002", "ZY003", "ZY404"}) {
    EXPECT_EQ(vx::test::Reached(vx::NoticeMinimumDeposit(db_, patient)), 0) << patient;
    EXPECT_EQ(vx::test::Reached(vx::NoticeDepositAlert(db_, patient)), 0) << patient;
  }
}

}  // namespace
