#pragma once
// The deposit ledger jcb_zy_yj: one appended row per movement of a patient's
// deposit. The balance is always Σ 收押金金额 − Σ 扣费金额 of the patient's
// rows; 押金余额 is only a snapshot written with each row.
#include <string>

#include "platform/odbc/answer.h"
#include "platform/odbc/database_ref.h"
#include "shared/date_text.h"

namespace vx {

inline constexpr const char* kDepositLedgerTable = "jcb_zy_yj";

// The kind of a movement: 0 a receipt; every other value a deduction.
enum DepositEntryKind : int { kDepositReceipt = 0, kDepositDeduction = 1 };

// Description prefixes of the movements (the document number follows).
inline constexpr const char* kDepositCollectionText = "预收押金 - ";
inline constexpr const char* kDepositRefundText = "押金退费 - ";
inline constexpr const char* kSettlementText = "住院结帐 - ";
inline constexpr const char* kDrugReturnText = "退费金额 - ";

// The sums of the patient's rows and the balance; unreachable when the
// database could not be reached.
Answer<double> SumDepositReceived(DatabaseRef& db, const std::string& patientNumber);
Answer<double> SumDepositDeducted(DatabaseRef& db, const std::string& patientNumber);
Answer<double> DepositBalance(DatabaseRef& db, const std::string& patientNumber);

// Appends one ledger row: the amount (in cents, written exactly) in
// 收押金金额 (receipt) or 扣费金额 (deduction), the balance after it, the date
// without time, the description and the terminal of the current user.
// Amounts are posted as given (zero and negative ones too). 1 when the row
// was written, 0 when the insert failed (already logged and shown). Runs
// inside a write action, whose transaction a failed read fails.
int PostDepositLedger(DatabaseRef& db, const std::string& patientNumber, int kind, long long cents,
                      const DateTime& date, const std::string& description);

}  // namespace vx
