/*
 * Describes and drives the deposit refund window. The descriptor fixes its fields, required
 * values, list columns and print refusal. On a patient lookup, or through the discharge notice
 * picker, the window fills the department, name, discharge notice and balance. Each path gathers
 * its reads in one StepReads, so an unreachable database is reported rather than left as silently
 * half-filled fields. Processing is allowed only while the looked-up patient is still shown, and
 * it then posts 实退金额 to that patient as a ledger deduction described by the refund number.
 */
#include "inpatient/deposit_refund_window.h"

#include <QDialog>

#include "inpatient/deposit_ledger.h"
#include "inpatient/patient_lookup.h"
#include "inpatient/pickers.h"
#include "inpatient/record_access.h"
#include "platform/odbc/column_sizes.h"
#include "platform/ui/form_loader.h"
#include "shared/date_text.h"
#include "shared/messages.h"
#include "shared/number_text.h"
#include "shared/sql_operations.h"
#include "shared/sql_text.h"

namespace vx {

BusinessWindowDescriptor DepositRefundWindowDescriptor() {
  BusinessWindowDescriptor d;
  d.formName = kDepositRefundForm;
  d.formFile = "DepositRefundWindow";
  d.windowClass = "DepositRefundWindow";
  d.numberField = "押金退费号";
  d.numberColumn = "押金退费号";
  d.statusField = "状态";
  d.operatorField = "经办人";
  d.terminalField = "机台号";
  d.usesAmounts = true;
  // Rounded to the cent before a save, so that the stored 实退金额 is the
  // amount the ledger receives.
  d.amountFields = {"押金余额", "应退金额", "实退金额"};
  d.dictionaries = {{"科室", "科室"}};
  d.patientField = "住院号";
  d.presetLookup = true;
  d.fieldAfterPatient = "实退金额";
  d.registrationGate = true;
  d.editRange = {401002, 401010};
  d.comboRange = {501001, 501002};
  d.dateRange = {601001, 601001};
  d.required = {{"住院号", "您好，住院号不能为空，请重新核对！谢谢！"},
                {"押金退费号", "您好，押金退费号不能为空，请重新核对！谢谢！"},
                {"出院通知号", "您好，出院通知号不能为空，请重新核对！谢谢！"}};
  using S = ColumnSource;
  // The list column 当前余额 is read from the window's 押金余额 field.
  d.columns = {{"押金退费号", S::Number, ""},      {"状态", S::Status, ""},
               {"退费日期", S::Field, "退费日期"}, {"出院通知号", S::Field, "出院通知号"},
               {"住院号", S::Field, "住院号"},     {"科室", S::Field, "科室"},
               {"经办人", S::Field, "经办人"},     {"机台号", S::Field, "机台号"},
               {"病人姓名", S::Field, "病人姓名"}, {"备注", S::Field, "备注"},
               {"当前余额", S::Field, "押金余额"}, {"应退金额", S::Field, "应退金额"},
               {"实退金额", S::Field, "实退金额"}};
  d.printRefusal = "您好，此业务未保存或未处理，不能打印！谢谢";
  return d;
}

DepositRefundWindow::DepositRefundWindow() : BusinessWindow(DepositRefundWindowDescriptor()) {}

void DepositRefundWindow::bindHandlers() {
  bindButton("按钮7", [this] { pickRegisteredPatient(); }, Press::Lookup);
  bindButton("按钮9", [this] { pickDischargeNotice(); }, Press::Lookup);
}

bool DepositRefundWindow::showBalance(const std::string& patientNumber) {
  const Answer<double> read = DepositBalance(database(), patientNumber);
  if (read.unreachable()) return false;
  const std::string balance = FormatFixed(read.value(), amountDecimals());
  // 应退金额 starts equal to the whole balance; only 实退金额 is posted when the refund is processed.
  setFieldText("押金余额", balance);
  setFieldText("应退金额", balance);
  return true;
}

bool DepositRefundWindow::patientFound(const std::string& patientNumber) {
  StepReads reads;
  reads.note(ShowRegistrationFields(*this, patientNumber, {{"科室", "科室"}, {"病人姓名", "病人姓名"}}));
  DatabaseRef& db = database();
  // The processed discharge notice, also when the discharge registration has
  // locked it since; "" when the patient has none.
  const std::string notices = reads.take(FormTable(db, kDischargeNoticeForm), "");
  // Any notice not in the held state is taken, so a locked notice still fills the field.
  setFieldText("出院通知号",
               reads.take(SelectField(db, notices, "出院通知号",
                                      "[住院号]=" + Quote(patientNumber) + " and [状态]<>" + Quote(kStatusHeld)),
                          patientStandIn("出院通知号")));
  reads.note(showBalance(patientNumber));
  // True only when every read of this lookup reached the database.
  return !reads.unreachable();
}

void DepositRefundWindow::pickDischargeNotice() {
  // The picker overwrites the 出院通知号 field, so the previous number is kept here to be put back if
  // the chosen notice is refused.
  const std::string shown = fieldText("出院通知号");
  const long long id =
      SplitPickResult(pickStoredDocument(kDischargeNoticeForm), component("出院通知号"));
  const std::string notice = fieldText("出院通知号");
  // A cancelled pick or an empty number leaves the window unchanged.
  if (id <= 0 || notice.empty()) return;

  DatabaseRef& db = database();
  StepReads reads;
  const std::string notices = reads.take(FormTable(db, kDischargeNoticeForm), "");
  const std::string state = reads.take(SelectFieldByKey(db, notices, "状态", "出院通知号", notice), "");
  const std::string patient = reads.take(SelectFieldByKey(db, notices, "住院号", "出院通知号", notice), "");
  // A notice that could not be read is neither held nor of no patient.
  if (tellOutage(reads.unreachable())) return;
  // A held notice is refused before any patient change, and the field gets back the number it
  // showed.
  if (state == kStatusHeld) {
    ShowMessage(kDischargeNoticeNotProcessedText);
    setFieldText("出院通知号", shown);
    return;
  }
  takePatient(patient, {"出院通知号"});
  // Name and department keep what the window already shows when their reads give nothing.
  setFieldText("病人姓名", reads.take(SelectFieldByKey(db, notices, "病人姓名", "出院通知号", notice),
                                      fieldText("病人姓名")));
  // Only a processed registration gives its department; this path has no
  // registration gate.
  const std::string registrations = reads.take(FormTable(db, kAdmissionRegistrationForm), "");
  setFieldText("科室", reads.take(SelectField(db, registrations, "科室",
                                              "[住院号]=" + Quote(patient) + " and [状态]=" +
                                                  Quote(kStatusProcessed)),
                                  fieldText("科室")));
  reads.note(showBalance(patient));
  // Any failed read in this path is reported, and the window is marked as only partly read.
  setPartlyRead(tellOutage(reads.unreachable()));
}

BusinessWindow::SaveCheck DepositRefundWindow::checkSave(int processing) {
  // Holding moves no money; processing deducts from the patient whose
  // balance was looked up, never from a 住院号 typed over afterwards.
  return !processing || lookedUpPatientStillShown() ? SaveCheck::Pass : SaveCheck::Refused;
}

WriteStep DepositRefundWindow::applySideEffects() {
  // The amount was checked and rounded to the cent before the save.
  const long long cents = ParseCents(fieldText("实退金额"), kAmountDigits).value_or(0);
  // The deduction goes to the patient whose balance was looked up, not to the current 住院号 text,
  // and counts as written only when exactly one ledger row was inserted.
  return WriteStep::Written(PostDepositLedger(database(), lookedUpPatient(), kDepositDeduction,
                                              cents, dateFieldOrNow("退费日期"),
                                              kDepositRefundText + fieldText("押金退费号")) == 1);
}

void RunDepositRefundWindow() {
  DepositRefundWindow window;
  RunBusinessWindow(window);
}

}  // namespace vx
