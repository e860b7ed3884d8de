/*
 * Reads and appends the deposit ledger. Each of a patient's two column sums is rounded to the
 * cent, and the balance is their difference taken in whole cents. A posting computes the balance
 * after its own row from that balance, then inserts the row with the amount in the receipt or the
 * deduction column.
 */
#include "inpatient/deposit_ledger.h"

#include "inpatient/patient_money.h"
#include "inpatient/record_access.h"
#include "shared/number_text.h"
#include "shared/sql_operations.h"
#include "shared/sql_text.h"

namespace vx {

Answer<double> SumDepositReceived(DatabaseRef& db, const std::string& patientNumber) {
  return SumColumn(db, kDepositLedgerTable, "收押金金额", PatientCondition(patientNumber)).map(RoundToCents);
}

Answer<double> SumDepositDeducted(DatabaseRef& db, const std::string& patientNumber) {
  return SumColumn(db, kDepositLedgerTable, "扣费金额", PatientCondition(patientNumber)).map(RoundToCents);
}

Answer<double> DepositBalance(DatabaseRef& db, const std::string& patientNumber) {
  const Answer<double> received = SumDepositReceived(db, patientNumber);
  const Answer<double> deducted = SumDepositDeducted(db, patientNumber);
  if (received.unreachable() || deducted.unreachable()) return Answer<double>::Unreachable();
  // Subtracting whole cents avoids a floating difference: received 100.10 and deducted 30.05 give
  // 10010 − 3005 = 7005 cents, returned as 70.05.
  return static_cast<double>(AmountInCents(received.value()) - AmountInCents(deducted.value())) / 100.0;
}

int PostDepositLedger(DatabaseRef& db, const std::string& patientNumber, int kind, long long cents,
                      const DateTime& date, const std::string& description) {
  // The balance before this row comes from the sums, never from an earlier
  // row's 押金余额: rows posted at the same moment elsewhere still count.
  const long long before = AmountInCents(DepositBalance(db, patientNumber).valueOr(0));
  const bool receipt = kind == kDepositReceipt;
  // A receipt raises the snapshot and a deduction lowers it: with a balance of 7005 cents, a
  // deduction of 2000 writes 5005 into 押金余额 and 2000 into 扣费金额.
  const long long after = receipt ? before + cents : before - cents;
  const std::string amountColumn = receipt ? "收押金金额" : "扣费金额";

  const std::string values =
      "([住院号],[" + amountColumn + "],[押金余额],[结存日期],[描述],[机台号]) values (" +
      Quote(patientNumber) + "," + Quote(PlainCentsText(cents)) + "," +
      Quote(PlainCentsText(after)) + "," +
      Quote(DateText(date, 0)) + "," + Quote(description) + "," +
      Quote(TerminalNumberOfUser(db).valueOr("")) + ")";
  return InsertRecord(db, kDepositLedgerTable, values);
}

}  // namespace vx
