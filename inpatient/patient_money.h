#pragma once
// A patient's money figures as the deposit, settlement and discharge windows
// show them: charges from jcb_sf_zy and the deposit thresholds of the
// admission notice behind the patient's registration. Amounts are doubles
// rounded to the cent, so that sums of many lines and large amounts compare
// and print exactly as the lists show them.
#include <string>

#include "platform/odbc/answer.h"
#include "platform/odbc/database_ref.h"

namespace vx {

// The value rounded to two decimals (half away from zero on the decimal value
// as written); a value that is not finite counts as 0.
double RoundToCents(double value);
// The value in whole cents, for exact comparisons of amounts.
long long AmountInCents(double value);

// The figures below are unreachable when the database could not be reached.
// Σ 金额 of every charge line of the patient, whatever its state.
Answer<double> SumCharges(DatabaseRef& db, const std::string& patientNumber);
// Σ 金额 of all the patient's charge lines − Σ 金额 of those settled ("清").
Answer<double> UnsettledCharges(DatabaseRef& db, const std::string& patientNumber);

// 最低押金 and 押金警戒金额 of the admission notice that the patient's
// registration names; 0 when there is no registration, no notice number or no
// such notice.
Answer<double> NoticeMinimumDeposit(DatabaseRef& db, const std::string& patientNumber);
Answer<double> NoticeDepositAlert(DatabaseRef& db, const std::string& patientNumber);

// The charge-line table and the one condition every per-patient figure uses.
inline constexpr const char* kChargeLineTable = "jcb_sf_zy";
std::string PatientCondition(const std::string& patientNumber);

}  // namespace vx
