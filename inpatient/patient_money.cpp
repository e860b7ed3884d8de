#include "inpatient/patient_money.h"

#include <cmath>

#include "inpatient/form_names.h"
#include "inpatient/record_access.h"
#include "shared/number_text.h"
#include "shared/sql_operations.h"
#include "shared/sql_text.h"

namespace vx {

double RoundToCents(double value) { return TextToNumber(FormatAmount(value)); }

long long AmountInCents(double value) { return std::llround(RoundToCents(value) * 100.0); }

std::string PatientCondition(const std::string& patientNumber) {
  return "[住院号]=" + Quote(patientNumber);
}

double SumCharges(DatabaseRef& db, const std::string& patientNumber) {
  return RoundToCents(SumColumn(db, kChargeLineTable, "金额", PatientCondition(patientNumber)));
}

double UnsettledCharges(DatabaseRef& db, const std::string& patientNumber) {
  // Both sums stay in double precision and are taken to the cent before they
  // are subtracted: single precision loses cents on amounts of this size.
  const double total = SumColumn(db, kChargeLineTable, "金额", PatientCondition(patientNumber));
  const double settled = SumColumn(db, kChargeLineTable, "金额",
                                   PatientCondition(patientNumber) + " and [状态]='清'");
  return static_cast<double>(AmountInCents(total) - AmountInCents(settled)) / 100.0;
}

namespace {

std::string NoticeValue(DatabaseRef& db, const std::string& patientNumber,
                        const std::string& field) {
  const std::string registrations = FormTable(db, kAdmissionRegistrationForm);
  const std::string noticeNumber =
      SelectFieldByKey(db, registrations, "住院通知号", "住院号", patientNumber);
  if (noticeNumber.empty()) return "";
  const std::string notices = FormTable(db, kAdmissionNoticeForm);
  return SelectFieldByKey(db, notices, field, "住院通知号", noticeNumber);
}

}  // namespace

double NoticeMinimumDeposit(DatabaseRef& db, const std::string& patientNumber) {
  return TextToNumber(NoticeValue(db, patientNumber, "最低押金"));
}

double NoticeDepositAlert(DatabaseRef& db, const std::string& patientNumber) {
  return TextToNumber(NoticeValue(db, patientNumber, "押金警戒金额"));
}

}  // namespace vx
