/*
 * Computes a patient's charge sums from jcb_sf_zy and reads the deposit thresholds of the
 * admission notice that the registration points to. Sums come from SumColumn with the one 住院号
 * condition. Thresholds take two lookups: registration to notice number, then notice number to the
 * wanted notice field. When the database is unreachable, each figure passes that on as
 * Answer::Unreachable.
 */
#include "inpatient/patient_money.h"

#include <cmath>

#include "inpatient/form_names.h"
#include "inpatient/record_access.h"
#include "shared/number_text.h"
#include "shared/sql_operations.h"
#include "shared/sql_text.h"

namespace vx {

// Rounds by formatting the amount as text and reading it back, so the value is exactly what
// FormatAmount prints.
double RoundToCents(double value) { return TextToNumber(FormatAmount(value)); }

// llround absorbs the tiny error left by multiplying by 100: 0.29 * 100 is 28.999999999999996 in
// double, and it still gives 29.
long long AmountInCents(double value) { return std::llround(RoundToCents(value) * 100.0); }

std::string PatientCondition(const std::string& patientNumber) {
  return "[住院号]=" + Quote(patientNumber);
}

Answer<double> SumCharges(DatabaseRef& db, const std::string& patientNumber) {
  return SumColumn(db, kChargeLineTable, "金额", PatientCondition(patientNumber)).map(RoundToCents);
}

Answer<double> UnsettledCharges(DatabaseRef& db, const std::string& patientNumber) {
  // Both sums stay in double precision and are taken to the cent before they
  // are subtracted: single precision loses cents on amounts of this size.
  const Answer<double> total = SumColumn(db, kChargeLineTable, "金额", PatientCondition(patientNumber));
  const Answer<double> settled =
      SumColumn(db, kChargeLineTable, "金额", PatientCondition(patientNumber) + " and [状态]='清'");
  if (total.unreachable() || settled.unreachable()) return Answer<double>::Unreachable();
  // Subtracting whole cents keeps the difference exact: a total of 1234.56 and a settled 1000.10
  // give 123456 - 100010 = 23446 cents, returned as 234.46.
  return static_cast<double>(AmountInCents(total.value()) - AmountInCents(settled.value())) / 100.0;
}

namespace {

Answer<double> NoticeValue(DatabaseRef& db, const std::string& patientNumber, const std::string& field) {
  const Answer<std::string> registrations = FormTable(db, kAdmissionRegistrationForm);
  if (registrations.unreachable()) return Answer<double>::Unreachable();
  const Answer<std::string> noticeNumber =
      SelectFieldByKey(db, registrations.value(), "住院通知号", "住院号", patientNumber);
  if (noticeNumber.unreachable()) return Answer<double>::Unreachable();
  // An empty notice number means there are no thresholds: 0 is returned without reading the notice
  // table.
  if (noticeNumber.value().empty()) return 0.0;
  const Answer<std::string> notices = FormTable(db, kAdmissionNoticeForm);
  if (notices.unreachable()) return Answer<double>::Unreachable();
  return SelectFieldByKey(db, notices.value(), field, "住院通知号", noticeNumber.value())
      .map([](const std::string& text) { return TextToNumber(text); });
}

}  // namespace

Answer<double> NoticeMinimumDeposit(DatabaseRef& db, const std::string& patientNumber) {
  return NoticeValue(db, patientNumber, "最低押金");
}

Answer<double> NoticeDepositAlert(DatabaseRef& db, const std::string& patientNumber) {
  return NoticeValue(db, patientNumber, "押金警戒金额");
}

}  // namespace vx
