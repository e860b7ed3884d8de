#include "inpatient/discharge_registration_window.h"

#include <QDialog>

#include "inpatient/charge_checks.h"
#include "inpatient/deposit_ledger.h"
#include "inpatient/field_binding.h"
#include "inpatient/library_entry.h"
#include "inpatient/module_globals.h"
#include "inpatient/patient_lookup.h"
#include "inpatient/patient_money.h"
#include "inpatient/pickers.h"
#include "inpatient/record_access.h"
#include "platform/ui/form_loader.h"
#include "platform/ui/list_view.h"
#include "shared/busy_window.h"
#include "shared/list_loader.h"
#include "shared/messages.h"
#include "shared/number_text.h"
#include "shared/outage.h"
#include "shared/sql_operations.h"
#include "shared/sql_text.h"

namespace vx {
namespace {

constexpr const char* kBedObject = "病床";
constexpr const char* kNoticeNotProcessed = "您好，此住院号所关联出院通知未处理或已锁定！谢谢！";
constexpr const char* kNumberMissing = "您好，出院号不能为空，请重新核对！谢谢！";
constexpr const char* kPatientMissing = "您好，住院号不能为空，请重新核对！谢谢！";

std::string PatientIs(const std::string& patient) { return "[住院号]=" + Quote(patient); }

long long IdOf(const std::string& text) { return static_cast<long long>(TextToNumber(text)); }

}  // namespace

BusinessWindowDescriptor DischargeRegistrationWindowDescriptor() {
  BusinessWindowDescriptor d;
  d.formName = kDischargeRegistrationForm;
  d.formFile = "DischargeRegistrationWindow";
  d.windowClass = "DischargeRegistrationWindow";
  // 处理 has its own handler: the deposit question comes between the save
  // and the reset.
  d.processButton = "";
  d.numberField = "出院号";
  d.numberColumn = "出院登记号";
  d.statusField = "状态框";
  d.usesAmounts = true;
  d.amountFields = {"押金合计", "住院费用合计"};
  d.dictionaries = {{"科室", "科室"}};
  d.patientField = "住院号";
  d.registrationGate = true;
  d.editRange = {401002, 401010};
  d.comboRange = {501001, 501002};
  d.dateRange = {601001, 601001};
  d.required = {{"出院号", kNumberMissing}, {"住院号", kPatientMissing}};
  using S = ColumnSource;
  d.columns = {{"出院登记号", S::Number, ""},       {"状态", S::Status, ""},
               {"出院日期", S::Field, "出院日期"},   {"门诊号", S::Field, "门诊号"},
               {"科室", S::Field, "科室"},           {"病人姓名", S::Field, "病人姓名"},
               {"病床编号", S::Field, "病床编号"},   {"病床名称", S::Field, "病床名称"},
               {"医生", S::Field, "医生"},           {"住院号", S::Field, "住院号"},
               {"出院通知号", S::Field, "出院通知号"}, {"押金合计", S::Field, "押金合计"},
               {"住院费用合计", S::Field, "住院费用合计"}};
  return d;
}

DepositQuestion DischargeDepositQuestion(const std::string& patientNumber, double balance,
                                         double unsettled) {
  // Compared in whole cents, so that sums of many lines never differ by a
  // rounding remainder.
  const long long b = AmountInCents(balance);
  const long long owed = AmountInCents(unsettled) - b;
  const std::string who = "住院号：" + patientNumber;
  DepositQuestion q;
  if (owed > 0 || b < 0) {
    q.followUp = DepositFollowUp::Collection;
    q.text = who + "\r\n已欠住院费用：" + PlainNumberText(RoundToCents(unsettled - balance)) +
             "\r\n住院押金余额不足，请及时缴费！\r\n是否立即处理住院押金收取？";
  } else if (owed < 0 || b > 0) {
    // Also when the deposit exactly covers charges not settled yet: the
    // cashier is sent to the refund window, which shows a balance of 0.
    q.followUp = DepositFollowUp::Refund;
    q.text = who + "\r\n住院押金余额：" + PlainNumberText(RoundToCents(balance - unsettled)) +
             "\r\n住院费用结帐完成，请及时退费！\r\n是否立即处理住院押金退费？";
  }
  return q;
}

DischargeRegistrationWindow::DischargeRegistrationWindow()
    : BusinessWindow(DischargeRegistrationWindowDescriptor()) {}

void DischargeRegistrationWindow::bindHandlers() {
  bindButton("按钮5", [this] { processDischarge(); }, Press::Save);
  bindButton("按钮7", [this] { pickRegistration(); }, Press::Lookup);
  bindButton("按钮8", [this] { pickOutpatient(); });
}

void DischargeRegistrationWindow::showFigure(const char* field, double amount) {
  setFieldText(field, FormatFixed(RoundToCents(amount), amountDecimals()));
}

bool DischargeRegistrationWindow::patientFound(const std::string& patientNumber) {
  DatabaseRef& db = database();
  // Every lookup starts from a new document, so that nothing of the patient
  // shown before (its number, its stored state, its date) stays; the
  // patient's own discharge, when there is one, is loaded below.
  reset();
  takePatient(patientNumber);
  const std::string condition = PatientIs(patientNumber);
  StepReads reads;

  const std::string registrations = reads.take(FormTable(db, kAdmissionRegistrationForm), "");
  const long long registration =
      pickedRegistrationId_ > 0
          ? pickedRegistrationId_
          : IdOf(reads.take(SelectFieldByKey(db, registrations, "ID", "住院号", patientNumber), ""));
  if (registration > 0) {
    reads.note(LoadRecordToEdits(window(), db, registrations, registration, 401002, 401006));
    reads.note(LoadRecordToCombos(window(), db, registrations, registration, 501002, 501002));
  }

  // A notice that is missing or not processed only warns: the discharge can
  // still be written, and processing then locks no notice. One that could
  // not be read warns of nothing (the lookup tells the outage).
  const std::string notices = reads.take(FormTable(db, kDischargeNoticeForm), "");
  const Answer<std::string> noticeState = SelectField(db, notices, "状态", condition);
  if (reads.note(noticeState) && noticeState.value() != kStatusProcessed)
    ShowMessage(kNoticeNotProcessed);
  setFieldText("出院通知号", reads.take(SelectField(db, notices, "出院通知号", condition), ""));

  const Answer<double> received = SumDepositReceived(db, patientNumber);
  if (reads.note(received)) showFigure("押金合计", received.value());
  const Answer<double> charges = SumCharges(db, patientNumber);
  if (reads.note(charges)) showFigure("住院费用合计", charges.value());

  const std::string discharges = reads.take(FormTable(db, kDischargeRegistrationForm), "");
  // The patient's own discharge row (a number alone may repeat). One that
  // could not be read is not "none": nothing is shown as new over it.
  const long long id = IdOf(reads.take(SelectField(db, discharges, "ID", condition), ""));
  if (reads.unreachable()) return false;
  if (id > 0) {
    const Answer<std::string> number = SelectField(db, discharges, "出院登记号", condition);
    if (number.unreachable()) return false;
    setFieldText("出院号", number.value());
    const BusinessWindowDescriptor& d = descriptor();
    const QueryResult row = ReadRecord(db, discharges, id);
    if (row.unreachable()) return false;
    showStoredDocument(id, row, d.editRange, d.comboRange, d.dateRange);
  }
  return loadDischargeLists();
}

bool DischargeRegistrationWindow::loadDocument(long long /*id*/) { return loadDischargeLists(); }

bool DischargeRegistrationWindow::loadDischargeLists() {
  const std::string patient = fieldText("住院号");
  if (patient.empty()) return true;
  DatabaseRef& db = database();

  // A fee-accounting or settlement window opened by the checks sets the
  // library's stored flag for its own document; this window's document is
  // as stored as it was before. Nothing more is read once the database
  // could not be reached.
  const int stored = Globals().documentStored;
  const bool checked = CheckUnpostedPrescriptions(db, patient) && CheckUnauditedPostings(db, patient) &&
                       CheckSettlementComplete(db, patient);
  Globals().documentStored = stored;
  if (!checked) return false;

  StepReads reads;
  const std::string lines = std::string("select * from ") + kChargeLineTable + " where " +
                            PatientIs(patient);
  if (auto* settled = FindComponentAs<ListView>(window(), "已核框")) {
    std::string sql = lines + " and [状态]='清' order by [收费类型],[收费项目]";
    reads.note(FillListFromQuery(db, *settled, sql));
  }
  if (auto* all = FindComponentAs<ListView>(window(), "清单框")) {
    std::string sql = lines + " order by [收费类型],[收费项目]";
    reads.note(FillListFromQuery(db, *all, sql));
  }

  // The figures may have moved in a window the checks opened; a figure that
  // still shows the same amount keeps its text.
  const Answer<double> received = SumDepositReceived(db, patient);
  const Answer<double> charges = SumCharges(db, patient);
  if (reads.note(received) &&
      AmountInCents(received.value()) != AmountInCents(TextToNumber(fieldText("押金合计"))))
    showFigure("押金合计", received.value());
  if (reads.note(charges) &&
      AmountInCents(charges.value()) != AmountInCents(TextToNumber(fieldText("住院费用合计"))))
    showFigure("住院费用合计", charges.value());
  return !reads.unreachable();
}

void DischargeRegistrationWindow::pickRegistration() {
  const long long id =
      SplitPickResult(pickStoredDocument(kAdmissionRegistrationForm), component("住院号"));
  if (id <= 0) return;
  const std::string patient = fieldText("住院号");
  if (patient.empty()) return;
  pickedRegistrationId_ = id;
  lookUpPatient(patient);
  pickedRegistrationId_ = 0;
}

void DischargeRegistrationWindow::pickOutpatient() {
  const long long picked = SplitPickResult(pickStoredDocument(kOutpatientForm), component("门诊号"));
  const std::string outpatient = fieldText("门诊号");
  if (picked <= 0 || outpatient.empty()) return;
  DatabaseRef& db = database();
  StepReads reads;
  // Another patient's outpatient registration is not written into the
  // stored discharge of the patient looked up.
  const std::string registrations = reads.take(FormTable(db, kAdmissionRegistrationForm), "");
  const std::string registered =
      reads.take(SelectFieldByKey(db, registrations, "门诊号", "住院号", lookedUpPatient()), "");
  if (tellOutage(reads.unreachable())) return;
  if (registered != outpatient) startNewDocumentKeeping({"门诊号"});
  const std::string table = reads.take(FormTable(db, kOutpatientForm), "");
  setFieldText("科室", reads.take(SelectFieldByKey(db, table, "科室", "门诊号", outpatient), fieldText("科室")));
  setFieldText("病人姓名",
               reads.take(SelectFieldByKey(db, table, "病人姓名", "门诊号", outpatient), fieldText("病人姓名")));
  tellOutage(reads.unreachable());
}

WriteStep DischargeRegistrationWindow::applySideEffects() {
  DatabaseRef& db = database();
  const std::string patient = lookedUpPatient();
  // Inside the save's transaction: a read that fails fails it.
  // Only the notice of the patient discharged, and only the bed the
  // patient's registration holds: a number typed over in the window never
  // locks another patient's notice or frees another patient's bed.
  const std::string notice = fieldText("出院通知号");
  if (!notice.empty() &&
      UpdateRecords(db, FormTable(db, kDischargeNoticeForm).valueOr(""),
                    std::string("[状态]=") + Quote(kStatusLocked),
                    "[出院通知号]=" + Quote(notice) + " and " + PatientIs(patient)) != 1)
    return WriteStep::Fail();
  const std::string bed = SelectFieldByKey(db, FormTable(db, kAdmissionRegistrationForm).valueOr(""),
                                           "病床编号", "住院号", patient)
                              .valueOr("");
  const std::string beds = ObjectDataTable(db, kBedObject).valueOr("");
  if (!bed.empty() && !beds.empty() &&
      UpdateRecords(db, beds, std::string("[状态]=") + Quote(kBedVacant),
                    "[病床编号]=" + Quote(bed)) != 1)
    return WriteStep::Fail();
  return WriteStep::Keep();
}

void DischargeRegistrationWindow::processDischarge() {
  if (!window()) return;
  if (!shownDataComplete() || !requiredFieldsPresent(descriptor().required)) return;
  const std::string patient = fieldText("住院号");
  // The discharge, the notice and the bed belong to the patient that was
  // looked up; a 住院号 typed over afterwards is refused before anything is
  // written, and the document stays in the window.
  if (!lookedUpPatientStillShown() || !roundAmounts()) return;
  ShowBusyWindow(component("按钮5"));
  const SaveOutcome outcome = save(1);
  CloseBusyWindow();
  // A failed write has been reported; the document stays in the window and
  // no deposit question follows what was not stored (a processing whose
  // result is not known yet asks once it is found stored).
  auto followUp = [this, patient] {
    askDepositQuestion(patient);
    startNewDocument();
  };
  whenStoredThen(followUp);
  if (outcome == SaveOutcome::Failed) return;
  followUp();
}

void DischargeRegistrationWindow::askDepositQuestion(const std::string& patientNumber) {
  DatabaseRef& db = database();
  const Answer<double> balance = DepositBalance(db, patientNumber);
  const Answer<double> unsettled = UnsettledCharges(db, patientNumber);
  // Figures the database could not be reached for ask nothing.
  if (balance.unreachable() || unsettled.unreachable()) return TellDatabaseUnreachable();
  const DepositQuestion q = DischargeDepositQuestion(patientNumber, balance.value(), unsettled.value());
  if (q.followUp == DepositFollowUp::None || !AskConfirm(q.text)) return;
  const int stored = Globals().documentStored;
  OpenBusinessWindowForPatient(q.followUp == DepositFollowUp::Collection
                                   ? kDepositCollectionForm
                                   : kDepositRefundForm,
                               patientNumber);
  Globals().documentStored = stored;
}

void RunDischargeRegistrationWindow() {
  DischargeRegistrationWindow window;
  RunBusinessWindow(window);
}

}  // namespace vx
