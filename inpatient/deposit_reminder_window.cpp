#include "inpatient/deposit_reminder_window.h"

#include <QDialog>

#include "inpatient/deposit_ledger.h"
#include "inpatient/patient_lookup.h"
#include "inpatient/patient_money.h"
#include "inpatient/record_access.h"
#include "platform/ui/form_loader.h"
#include "shared/number_text.h"
#include "shared/sql_operations.h"
#include "shared/sql_text.h"

namespace vx {
namespace {

// The deducted total is shown only; it has no column and no tag.
constexpr const char* kDeductedField = "编辑框1";

}  // namespace

BusinessWindowDescriptor DepositReminderWindowDescriptor() {
  BusinessWindowDescriptor d;
  d.formName = kDepositReminderForm;
  d.formFile = "DepositReminderWindow";
  d.windowClass = "DepositReminderWindow";
  d.numberField = "押金催费号";
  d.numberColumn = "押金催费号";
  d.statusField = "状态";
  d.usesAmounts = true;
  d.amountFields = {"押金总额", "催缴金额", "最低押金", "住院费用总额"};
  d.dictionaries = {{"科室", "科室"}};
  d.patientField = "住院号";
  d.presetLookup = true;
  d.fieldAfterPatient = "催缴金额";
  d.registrationGate = true;
  d.editRange = {401002, 401008};
  d.comboRange = {501001, 501002};
  d.dateRange = {601001, 601002};
  // The bed label carries "*", but a demand neither requires nor stores it.
  d.required = {{"押金催费号", "押金催费号不能为空，请核对！谢谢！"},
                {"住院号", "您好，住院号不能为空，请重新核对！谢谢！"}};
  using S = ColumnSource;
  d.columns = {{"押金催费号", S::Number, ""},           {"状态", S::Status, ""},
               {"催费日期", S::Field, "催费日期"},       {"限缴日期", S::Field, "限缴日期"},
               {"科室", S::Field, "科室"},               {"住院号", S::Field, "住院号"},
               {"病人姓名", S::Field, "病人姓名"},       {"备注", S::Field, "备注"},
               {"住院费用总额", S::Field, "住院费用总额"}, {"催缴金额", S::Field, "催缴金额"},
               {"押金总额", S::Field, "押金总额"},       {"最低押金", S::Field, "最低押金"}};
  return d;
}

DepositReminderWindow::DepositReminderWindow()
    : BusinessWindow(DepositReminderWindowDescriptor()) {}

void DepositReminderWindow::bindHandlers() {
  bindButton("按钮7", [this] { pickRegisteredPatient(); }, Press::Lookup);
}

void DepositReminderWindow::resetDocument() {
  setFieldText(kDeductedField, FormatFixed(0, amountDecimals()));
}

bool DepositReminderWindow::patientFound(const std::string& patientNumber) {
  if (!ShowRegistrationFields(*this, patientNumber,
                              {{"科室", "科室"}, {"病人姓名", "病人姓名"}, {"病床编号", "病床编号"},
                               {"病床名称", "病床名称"}}))
    return false;
  DatabaseRef& db = database();
  const int decimals = amountDecimals();
  StepReads reads;
  const double received = reads.take(SumDepositReceived(db, patientNumber), 0.0);
  const double minimum = reads.take(NoticeMinimumDeposit(db, patientNumber), 0.0);
  const double deducted = reads.take(SumDepositDeducted(db, patientNumber), 0.0);
  const double charges = reads.take(SumCharges(db, patientNumber), 0.0);
  // The figures are shown together or not at all: the amount demanded is
  // computed from them.
  if (reads.unreachable()) return false;
  setFieldText("押金总额", FormatFixed(received, decimals));
  setFieldText("最低押金", FormatFixed(minimum, decimals));
  setFieldText(kDeductedField, FormatFixed(deducted, decimals));
  setFieldText("住院费用总额", FormatFixed(charges, decimals));
  // All charges minus all deposit received, from the two amounts as shown;
  // deductions do not enter it.
  const double demanded =
      TextToNumber(fieldText("住院费用总额")) - TextToNumber(fieldText("押金总额"));
  setFieldText("催缴金额", FormatFixed(RoundToCents(demanded), decimals));
  return true;
}

bool DepositReminderWindow::loadDocument(long long /*id*/) {
  DatabaseRef& db = database();
  StepReads reads;
  const std::string patient = fieldText("住院号");
  // The patient's current bed, none when the registration is no longer
  // processed; the deducted total as it is now, not as it was stored.
  const std::string registrations = reads.take(FormTable(db, kAdmissionRegistrationForm), "");
  const std::string condition =
      "[住院号]=" + Quote(patient) + " and [状态]=" + Quote(kStatusProcessed);
  for (const char* field : {"病床编号", "病床名称"})
    setFieldText(field, registrations.empty()
                            ? std::string()
                            : reads.take(SelectField(db, registrations, field, condition), fieldText(field)));
  const Answer<double> deducted = SumDepositDeducted(db, patient);
  if (reads.note(deducted))
    setFieldText(kDeductedField, FormatFixed(deducted.value(), amountDecimals()));
  return !reads.unreachable();
}

void RunDepositReminderWindow() {
  DepositReminderWindow window;
  RunBusinessWindow(window);
}

}  // namespace vx
