/*
 * The 住院登记 window: a lookup by outpatient registration (按钮8) or by notice (按钮7) fills a new
 * registration, or shows one already made for that pair, and the 框1 list shows the processed
 * deposit collections of the 住院号. A save first refuses an empty 病床编号, then inside its transaction
 * reads the stored record, locks the consumed notice and takes the bed. heldBed_ carries the bed
 * the stored record already holds: checkSave clears it, readStoredDocument sets it, and
 * applySideEffects reads it, so the last of these relies on the second having run earlier in the
 * same save.
 */
#include "inpatient/admission_registration_window.h"

#include <QDialog>
#include <algorithm>
#include <optional>
#include <vector>

#include "inpatient/field_binding.h"
#include "inpatient/list_rows.h"
#include "inpatient/module_globals.h"
#include "inpatient/pickers.h"
#include "inpatient/record_access.h"
#include "platform/odbc/odbc_connection.h"
#include "platform/ui/form_loader.h"
#include "platform/ui/list_view.h"
#include "shared/date_text.h"
#include "shared/list_loader.h"
#include "shared/messages.h"
#include "shared/number_text.h"
#include "shared/sql_operations.h"
#include "shared/sql_text.h"

namespace vx {
namespace {

// Lookup refusals are shown with ShowMessage; only the bed-taken text of applySideEffects goes
// back as a refused write step.
constexpr const char* kOutpatientRefused = "您好，此门诊挂号单未处理或已锁定！谢谢！";
constexpr const char* kOutpatientNoticeRefused =
    "您好，此门诊挂号单所关联住院通知单未处理或已锁定！谢谢！";
constexpr const char* kOutpatientRegistered = "您好，此门诊挂号单已有住院登记！谢谢！";
constexpr const char* kNoticeRefused = "您好，此住院通知单未处理或已锁定！谢谢！";
constexpr const char* kNoticeRegistered = "您好，此住院通知单已有住院登记！谢谢！";
constexpr const char* kBedRequired = "您好，病床编号不能为空，请重新核对！谢谢！";

// For name "三床" and number "B03" the text reads "您好，病床三床（B03）已在其他工作站占用，请重新选择病床！谢谢！".
std::string BedTakenText(const std::string& name, const std::string& number) {
  return "您好，病床" + name + "（" + number + "）已在其他工作站占用，请重新选择病床！谢谢！";
}

// Truncates the lenient reading toward zero, so "12.9" gives 12; ids of 0 or less are treated as
// no row by the callers.
long long IdOf(const std::string& text) { return static_cast<long long>(TextToNumber(text)); }

}  // namespace

BusinessWindowDescriptor AdmissionRegistrationWindowDescriptor() {
  BusinessWindowDescriptor d;
  d.formName = kAdmissionRegistrationForm;
  d.formFile = "AdmissionRegistrationWindow";
  d.windowClass = "AdmissionRegistrationWindow";
  d.numberField = "住院号";
  d.numberColumn = "住院号";
  d.statusField = "状态框";
  d.dictionaries = {{"科室", "科室"}};
  // The registration's own number is the 住院号 it gives: its outpatient
  // registration names the patient.
  d.patientField = "门诊号";
  // Edits 401002 to 401008, combos 501001 to 501002 and date 601001 are what
  // showExistingRegistration loads from a stored registration.
  d.editRange = {401002, 401008};
  d.comboRange = {501001, 501002};
  d.dateRange = {601001, 601001};
  d.required = {{"住院号", "您好，住院号不能为空，请重新核对！谢谢！"},
                {"门诊号", "您好，门诊号不能为空，请重新核对！谢谢！"},
                // The notice is looked up from the 门诊号: that is where to go on.
                {"住院通知号", "您好，住院通知号不能为空，请重新核对！谢谢！", "门诊号"}};
  d.refusalBefore = "您好，此住院登记业务";
  d.refusalAfter = "不能重复处理！谢谢！";
  using S = ColumnSource;
  d.columns = {{"住院号", S::Number, ""},           {"状态", S::Status, ""},
               {"入院日期", S::Field, "入院日期"},   {"门诊号", S::Field, "门诊号"},
               {"科室", S::Field, "科室"},           {"病人姓名", S::Field, "病人姓名"},
               {"病床编号", S::Field, "病床编号"},   {"病床名称", S::Field, "病床名称"},
               {"医生", S::Field, "医生"},           {"住院通知号", S::Field, "住院通知号"},
               {"门诊医生", S::Field, "门诊医生"}};
  d.printRefusal = "您好，此住院业务未保存或未处理！不能打印，谢谢！";
  return d;
}

AdmissionRegistrationWindow::AdmissionRegistrationWindow()
    : BusinessWindow(AdmissionRegistrationWindowDescriptor()) {}

void AdmissionRegistrationWindow::bindHandlers() {
  bindButton("按钮8", [this] { lookUpOutpatient(); }, Press::Lookup);
  bindButton("按钮7", [this] { lookUpNotice(); }, Press::Lookup);
}

// True when the window has no 框1 list; false only when the deposit table's name or rows could not
// be read, which callers report as an outage.
bool AdmissionRegistrationWindow::fillDepositList() {
  auto* list = FindComponentAs<ListView>(window(), "框1");
  if (!list) return true;
  DatabaseRef& db = database();
  const Answer<std::string> collections = FormTable(db, kDepositCollectionForm);
  if (collections.unreachable()) return false;
  // No order by: the dates are put in order on this side.
  std::string sql = "select * from " + collections.value() + " where [住院号]=" + Quote(fieldText("住院号")) +
                    " and [状态]=" + Quote(kStatusProcessed);
  if (FillListFromQuery(db, *list, sql).unreachable()) return false;
  // Sorted here by 收取日期 because the query gives no order.
  SortListRowsByDate(*list, "收取日期");
  return true;
}

void AdmissionRegistrationWindow::lookUpOutpatient() {
  // Kept so that a refusal can put back the 门诊号 the window showed before the pick.
  const std::string shown = fieldText("门诊号");
  const long long picked =
      SplitPickResult(pickStoredDocument(kOutpatientForm), component("门诊号"));
  const std::string outpatient = fieldText("门诊号");
  if (picked <= 0 || outpatient.empty()) return;

  DatabaseRef& db = database();
  StepReads reads;
  const char* refused = nullptr;
  const std::string noticeTable = reads.take(FormTable(db, kAdmissionNoticeForm), "");
  const std::string outpatients = reads.take(FormTable(db, kOutpatientForm), "");
  // An outpatient registration with no row, or an empty status, also counts as not processed and
  // is refused.
  if (reads.take(SelectFieldByKey(db, outpatients, "状态", "门诊号", outpatient), "") != kStatusProcessed)
    refused = kOutpatientRefused;
  // The first notice of the outpatient registration decides.
  else if (reads.take(SelectFieldByKey(db, noticeTable, "状态", "门诊号", outpatient), "") != kStatusProcessed)
    refused = kOutpatientNoticeRefused;
  const std::string processedNotice =
      "[门诊号]=" + Quote(outpatient) + " and [状态]=" + Quote(kStatusProcessed);
  // The notice number is read only when nothing was refused, always from the processed notice of
  // this 门诊号.
  const std::string notice = refused ? std::string()
                                     : reads.take(SelectField(db, noticeTable, "住院通知号", processedNotice), "");
  // A registration or notice that could not be read refuses nothing.
  if (tellOutage(reads.unreachable())) return;
  if (refused) {
    ShowMessage(refused);
    // The document in the window stays as it was.
    setFieldText("门诊号", shown);
    return;
  }
  setFieldText("住院通知号", notice);
  // An existing registration for this notice and 门诊号 is shown whole instead of starting a new one.
  const Answer<bool> existing = showExistingRegistration(kOutpatientRegistered);
  if (tellOutage(existing.unreachable())) return;
  if (existing.value()) {
    setPartlyRead(false);
    return;
  }
  // Only 门诊号 and 住院通知号 survive; name, outpatient doctor and 科室 then come from the processed
  // notice, and 科室 keeps its shown value when the read fails.
  startNewDocumentKeeping({"门诊号", "住院通知号"});
  setFieldText("病人姓名", reads.take(SelectField(db, noticeTable, "病人姓名", processedNotice), ""));
  setFieldText("门诊医生", reads.take(SelectField(db, noticeTable, "医生", processedNotice), ""));
  setFieldText("科室", reads.take(SelectField(db, noticeTable, "科室", processedNotice), fieldText("科室")));
  // A deposit list that could not be read joins the other failed reads, so the document is marked
  // partly read when any of them failed.
  reads.note(fillDepositList());
  setPartlyRead(tellOutage(reads.unreachable()));
}

// The notice picked must be processed; on an outage or a refusal the 住院通知号 shown before is
// restored.
void AdmissionRegistrationWindow::lookUpNotice() {
  const std::string shown = fieldText("住院通知号");
  const long long id =
      SplitPickResult(pickStoredDocument(kAdmissionNoticeForm), component("住院通知号"));
  if (id <= 0 || fieldText("住院通知号").empty()) return;

  DatabaseRef& db = database();
  const Answer<std::string> noticeTable = FormTable(db, kAdmissionNoticeForm);
  const QueryResult notice = ReadRecord(db, noticeTable.valueOr(""), id);
  if (tellOutage(noticeTable.unreachable() || notice.unreachable())) {
    setFieldText("住院通知号", shown);
    return;
  }
  if (notice.text("状态") != kStatusProcessed) {
    ShowMessage(kNoticeRefused);
    setFieldText("住院通知号", shown);
    return;
  }
  // Only 门诊号 is copied first, because showExistingRegistration matches on both 住院通知号 and 门诊号.
  FillRecordToEdits(window(), notice, 401002, 401002);  // 门诊号
  const Answer<bool> existing = showExistingRegistration(kNoticeRegistered);
  if (tellOutage(existing.unreachable())) return;
  if (existing.value()) {
    setPartlyRead(false);
    return;
  }
  startNewDocumentKeeping({"门诊号", "住院通知号"});
  FillRecordToEdits(window(), notice, 401007, 401007);   // 病人姓名
  FillRecordToCombos(window(), notice, 501002, 501002);  // 科室
  setFieldText("门诊医生", notice.text("医生"));
  setPartlyRead(tellOutage(!fillDepositList()));
}

// Three outcomes: unreachable when a table or row could not be read, false when no registration
// matches or the query failed, true once the matching registration (the first row only) is shown
// after `message`.
Answer<bool> AdmissionRegistrationWindow::showExistingRegistration(const char* message) {
  DatabaseRef& db = database();
  const Answer<std::string> table = FormTable(db, kAdmissionRegistrationForm);
  if (table.unreachable()) return Answer<bool>::Unreachable();
  const QueryResult existing =
      RunQuery(db, "select [ID],[住院号] from " + table.value() + " where [住院通知号]=" +
                       Quote(fieldText("住院通知号")) + " and [门诊号]=" +
                       Quote(fieldText("门诊号")) + ";", 1);
  // Not read is not "none".
  if (existing.unreachable()) return Answer<bool>::Unreachable();
  if (!existing.ok() || existing.atEnd()) return false;
  ShowMessage(message);
  setFieldText("住院号", existing.text("住院号"));
  const long long id = IdOf(existing.text("ID"));
  const QueryResult row = ReadRecord(db, table.value(), id);
  if (row.unreachable()) return Answer<bool>::Unreachable();
  const BusinessWindowDescriptor& d = descriptor();
  // Deposits are refilled only when the stored document was actually shown; a failed refill turns
  // the answer into an outage.
  if (showStoredDocument(id, row, d.editRange, d.comboRange, d.dateRange) && !fillDepositList())
    return Answer<bool>::Unreachable();
  return true;
}

// Whenever a stored registration is loaded its deposit list is refilled; the list's read result is
// passed on.
bool AdmissionRegistrationWindow::loadDocument(long long /*id*/) { return fillDepositList(); }

BusinessWindow::SaveCheck AdmissionRegistrationWindow::checkSave(int /*processing*/) {
  // Cleared first so a bed held by an earlier save is never taken for this one.
  heldBed_.clear();
  if (fieldText("病床编号").empty()) {
    ShowMessage(kBedRequired);
    return SaveCheck::Refused;
  }
  return SaveCheck::Pass;
}

WriteStep AdmissionRegistrationWindow::readStoredDocument(long long id) {
  DatabaseRef& db = database();
  // Inside the save's transaction: a read that fails fails it.
  const QueryResult stored = ReadRecord(db, FormTable(db, kAdmissionRegistrationForm).valueOr(""), id);
  // An empty result is not a failure: a registration not yet stored holds no bed.
  if (stored.unreachable() || !stored.ok()) return WriteStep::Fail();
  // Processing took the bed; a lock keeps the state before it in 备注, and
  // neither a lock nor holding the registration again gives the bed back.
  if (!stored.atEnd() &&
      (stored.text("状态") == kStatusProcessed || stored.text("备注") == kStatusProcessed))
    heldBed_ = stored.text("病床编号");
  return WriteStep::Keep();
}

// Locks the notice, then occupies the bed; any failed update fails the whole save's transaction.
WriteStep AdmissionRegistrationWindow::applySideEffects() {
  DatabaseRef& db = database();
  const std::string notice = fieldText("住院通知号");
  const std::string outpatient = fieldText("门诊号");
  const std::string bed = fieldText("病床编号");
  // Inside the save's transaction: a read that fails fails it.
  const std::string beds = ObjectDataTable(db, "病床").valueOr("");
  // The notice is consumed by this registration.
  if (UpdateRecords(db, FormTable(db, kAdmissionNoticeForm).valueOr(""),
                    std::string("[状态]=") + Quote(kStatusLocked),
                    "[住院通知号]=" + Quote(notice) + " and [门诊号]=" + Quote(outpatient)) != 1)
    return WriteStep::Fail();
  const std::string occupy = std::string("[状态]=") + Quote(kBedOccupied);
  // A registration saved again with the bed it already holds keeps it;
  // otherwise the bed is taken only while it is still vacant: another
  // workstation may have given it to another patient since it was picked.
  const bool held = !heldBed_.empty() && bed == heldBed_;
  if (UpdateRecords(db, beds, occupy,
                    "[病床编号]=" + Quote(bed) +
                        (held ? "" : " and [状态]=" + Quote(kBedVacant))) != 1)
    return WriteStep::Fail();
  // No row changed while not held means the bed is either occupied elsewhere or unknown; the query
  // below tells which.
  if (held || LastAffectedRows(db) != 0) return WriteStep::Keep();
  QueryResult known =
      RunQuery(db, "select [病床名称] from " + beds + " where [病床编号]=" + Quote(bed) + ";", 1);
  if (known.unreachable() || !known.ok()) return WriteStep::Fail();
  // A bed number the bed table does not know has no bed to take.
  if (known.atEnd()) return WriteStep::Keep();
  // When the bed table has no name for it, the name shown in the window is used in the message.
  const std::string name = known.text(size_t{0});
  return WriteStep::Refuse(BedTakenText(name.empty() ? fieldText("病床名称") : name, bed));
}

void RunAdmissionRegistrationWindow() {
  AdmissionRegistrationWindow window;
  RunBusinessWindow(window);
}

}  // namespace vx
