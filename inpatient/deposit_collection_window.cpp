#include "inpatient/deposit_collection_window.h"

#include <QDialog>

#include "inpatient/deposit_ledger.h"
#include "inpatient/patient_lookup.h"
#include "inpatient/patient_money.h"
#include "inpatient/pickers.h"
#include "inpatient/record_access.h"
#include "platform/odbc/column_sizes.h"
#include "platform/ui/form_loader.h"
#include "shared/date_text.h"
#include "shared/number_text.h"
#include "shared/sql_operations.h"
#include "shared/sql_text.h"

namespace vx {

BusinessWindowDescriptor DepositCollectionWindowDescriptor() {
  BusinessWindowDescriptor d;
  d.formName = kDepositCollectionForm;
  d.formFile = "DepositCollectionWindow";
  d.windowClass = "DepositCollectionWindow";
  d.numberField = "押金收取号";
  d.numberColumn = "押金收取号";
  d.statusField = "状态";
  d.operatorField = "经办人";
  d.terminalField = "机台号";
  d.usesAmounts = true;
  d.amountFields = {"当前余额", "应收金额", "预收金额", "押金警戒金额"};
  d.dictionaries = {{"科室", "科室"}};
  d.patientField = "住院号";
  d.presetLookup = true;
  d.fieldAfterPatient = "预收金额";
  d.registrationGate = true;
  d.editRange = {401002, 401011};
  d.comboRange = {501001, 501002};
  d.dateRange = {601001, 601001};
  d.required = {{"住院号", "您好，住院号不能为空，请重新核对！谢谢！"},
                {"押金收取号", "您好，押金收取号不能为空，请重新核对！谢谢！"}};
  using S = ColumnSource;
  d.columns = {{"押金收取号", S::Number, ""},        {"状态", S::Status, ""},
               {"收取日期", S::Field, "收取日期"},   {"住院通知号", S::Field, "住院通知号"},
               {"科室", S::Field, "科室"},           {"经办人", S::Field, "经办人"},
               {"住院号", S::Field, "住院号"},       {"机台号", S::Field, "机台号"},
               {"病人姓名", S::Field, "病人姓名"},   {"备注", S::Field, "备注"},
               {"当前余额", S::Field, "当前余额"},   {"押金警戒金额", S::Field, "押金警戒金额"},
               {"应收金额", S::Field, "应收金额"},   {"预收金额", S::Field, "预收金额"}};
  return d;
}

DepositCollectionWindow::DepositCollectionWindow()
    : BusinessWindow(DepositCollectionWindowDescriptor()) {}

void DepositCollectionWindow::bindHandlers() {
  bindButton("按钮7", [this] { pickRegisteredPatient(); }, Press::Lookup);
  bindButton("按钮8", [this] { pickAdmissionNotice(); }, Press::Lookup);
}

bool DepositCollectionWindow::patientFound(const std::string& patientNumber) {
  return ShowRegistrationFields(*this, patientNumber,
                                {{"住院通知号", "住院通知号"}, {"病人姓名", "病人姓名"}, {"科室", "科室"}}) &&
         showFigures(patientNumber);
}

bool DepositCollectionWindow::showFigures(const std::string& patientNumber) {
  DatabaseRef& db = database();
  const int decimals = amountDecimals();
  StepReads reads;
  const double alert = reads.take(NoticeDepositAlert(db, patientNumber), 0.0);
  const double balance = reads.take(DepositBalance(db, patientNumber), 0.0);
  const double minimum = reads.take(NoticeMinimumDeposit(db, patientNumber), 0.0);
  const double unsettled = reads.take(UnsettledCharges(db, patientNumber), 0.0);
  // Figures are shown together or not at all: a proposal from half of them
  // would be wrong.
  if (reads.unreachable()) return false;
  setFieldText("押金警戒金额", FormatFixed(alert, decimals));
  setFieldText("当前余额", FormatFixed(balance, decimals));
  setFieldText("应收金额", FormatFixed(minimum, decimals));
  // What the deposit does not cover yet; negative when it covers more.
  setFieldText("预收金额", FormatFixed(RoundToCents(unsettled - balance), decimals));
  return true;
}

void DepositCollectionWindow::pickAdmissionNotice() {
  const std::string shown = fieldText("住院通知号");
  const long long id =
      SplitPickResult(pickStoredDocument(kAdmissionNoticeForm), component("住院通知号"));
  const std::string notice = fieldText("住院通知号");
  if (id <= 0 || notice.empty()) return;

  DatabaseRef& db = database();
  StepReads reads;
  const std::string r = reads.take(FormTable(db, kAdmissionRegistrationForm), "");
  const std::string n = reads.take(FormTable(db, kAdmissionNoticeForm), "");
  if (tellOutage(reads.unreachable()) || r.empty() || n.empty()) return;
  // The processed registration made from this notice: the same notice and
  // the same outpatient number.
  const Answer<std::string> found = SelectRowsWhere(
      db, r, r + "," + n, "住院号",
      n + ".[住院通知号]=" + Quote(notice) + " and " + r + ".[住院通知号]=" + n +
          ".[住院通知号] and " + r + ".[门诊号]=" + n + ".[门诊号] and " + r +
          ".[状态]=" + Quote(kStatusProcessed));
  // A notice whose registration could not be read is not one without a patient.
  if (tellOutage(found.unreachable())) return;
  const std::string& patient = found.value();
  if (patient.empty()) {
    // Another notice, of no admitted patient: the stored collection of the
    // patient shown stays as it is, the notice goes into a new one.
    if (notice != shown) startNewDocumentKeeping({"住院通知号"});
    return;
  }
  takePatient(patient, {"住院通知号"});
  const std::string condition = "[住院号]=" + Quote(patient);
  setFieldText("病人姓名", reads.take(SelectField(db, r, "病人姓名", condition), patientStandIn("病人姓名")));
  setFieldText("科室", reads.take(SelectField(db, r, "科室", condition), patientStandIn("科室")));
  reads.note(showFigures(patient));
  setPartlyRead(tellOutage(reads.unreachable()));
}

BusinessWindow::SaveCheck DepositCollectionWindow::checkSave(int processing) {
  // Holding moves no money; processing posts to the patient that was looked
  // up, never to a 住院号 typed over afterwards.
  return !processing || lookedUpPatientStillShown() ? SaveCheck::Pass : SaveCheck::Refused;
}

WriteStep DepositCollectionWindow::applySideEffects() {
  // The amount was checked and rounded to the cent before the save.
  const long long cents = ParseCents(fieldText("预收金额"), kAmountDigits).value_or(0);
  return WriteStep::Written(PostDepositLedger(database(), lookedUpPatient(), kDepositReceipt, cents,
                                              dateFieldOrNow("收取日期"),
                                              kDepositCollectionText + fieldText("押金收取号")) == 1);
}

void RunDepositCollectionWindow() {
  DepositCollectionWindow window;
  RunBusinessWindow(window);
}

}  // namespace vx
