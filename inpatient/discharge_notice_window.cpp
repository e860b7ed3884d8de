#include "inpatient/discharge_notice_window.h"

#include <QDialog>

#include "inpatient/charge_checks.h"
#include "inpatient/field_binding.h"
#include "inpatient/module_globals.h"
#include "inpatient/patient_money.h"
#include "inpatient/record_access.h"
#include "platform/ui/form_loader.h"
#include "platform/ui/list_view.h"
#include "shared/busy_window.h"
#include "shared/list_loader.h"
#include "shared/messages.h"
#include "shared/number_text.h"
#include "shared/sql_operations.h"
#include "shared/sql_text.h"

namespace vx {
namespace {

// The instruments of one movement form: its rows listed (confirmed documents
// only) and its quantity counted (every document).
struct InstrumentForm {
  const char* form;
  const char* numberColumn;  // links the detail rows to their document
  const char* targetColumn;  // the 住院号 the instruments went to or came from
  const char* dateColumn;
};

constexpr InstrumentForm kIssues{kInstrumentIssueForm, "领用单编号", "领用对象", "领用日期"};
constexpr InstrumentForm kReturns{kInstrumentReturnForm, "还回单编号", "还回对象", "还回日期"};

std::string Col(const std::string& table, const std::string& column) {
  return table + ".[" + column + "]";
}

// False when the database could not be reached (the list as it was).
bool FillInstrumentList(DatabaseRef& db, ListView* list, const InstrumentForm& f,
                        const std::string& patient) {
  const Answer<std::string> header = FormTable(db, f.form);
  const Answer<std::string> detail = FormDetailTable(db, f.form);
  if (header.unreachable() || detail.unreachable()) return false;
  const std::string& t = header.value();
  const std::string& d = detail.value();
  if (!list || t.empty() || d.empty()) return true;
  std::string sql = "select " + d + ".*," + Col(t, f.dateColumn) + " from " + t + "," + d +
                    " where " + Col(t, f.targetColumn) + "=" + Quote(patient) + " and " +
                    Col(t, "状态") + "='已确认' and " + Col(d, f.numberColumn) + "=" +
                    Col(t, f.numberColumn);
  return !FillListFromQuery(db, *list, sql).unreachable();
}

Answer<double> InstrumentQuantity(DatabaseRef& db, const InstrumentForm& f, const std::string& patient) {
  const Answer<std::string> header = FormTable(db, f.form);
  const Answer<std::string> detail = FormDetailTable(db, f.form);
  if (header.unreachable() || detail.unreachable()) return Answer<double>::Unreachable();
  const std::string& t = header.value();
  const std::string& d = detail.value();
  if (t.empty() || d.empty()) return 0.0;
  return QueryFirstField(db,
                         "select sum(" + Col(d, "数量") + ") as [数量] from " + t + "," + d + " where " +
                             Col(t, f.numberColumn) + "=" + Col(d, f.numberColumn) + " and " +
                             Col(t, f.targetColumn) + "=" + Quote(patient),
                         "数量")
      .map([](const std::string& text) { return TextToNumber(text); });
}

}  // namespace

BusinessWindowDescriptor DischargeNoticeWindowDescriptor() {
  BusinessWindowDescriptor d;
  d.formName = kDischargeNoticeForm;
  d.formFile = "DischargeNoticeWindow";
  d.windowClass = "DischargeNoticeWindow";
  // 处理 is bound by the window (a processed notice may be processed again).
  d.processButton = "";
  d.numberField = "出院通知号";
  d.numberColumn = "出院通知号";
  d.statusField = "状态框";
  d.usesAmounts = true;
  d.longTextFields = {"医嘱"};
  d.dictionaries = {{"出院类型", "出院类型"}};
  d.patientField = "住院号";
  d.registrationGate = true;
  d.editRange = {401002, 401014};
  d.comboRange = {501001, 501002};
  d.dateRange = {601001, 601001};
  // 通知人 and 病床编号 carry "*" on their labels but are not required.
  d.required = {{"出院通知号", "您好，出院通知号不能为空，请核对！谢谢！"},
                {"住院号", "您好，住院号不能为空，请核对！谢谢！"}};
  d.blockingStatus = kStatusLocked;
  d.holdKeepsShownStatus = true;
  using S = ColumnSource;
  d.columns = {{"出院通知号", S::Number, ""},          {"状态", S::Status, ""},
               {"通知日期", S::Field, "通知日期"},      {"住院号", S::Field, "住院号"},
               {"门诊号", S::Field, "门诊号"},          {"出院类型", S::Field, "出院类型"},
               {"病人姓名", S::Field, "病人姓名"},      {"病床编号", S::Field, "病床编号"},
               {"病床名称", S::Field, "病床名称"},      {"医生", S::Field, "医生"},
               {"通知人", S::Field, "通知人"},          {"医嘱", S::Field, "医嘱"},
               {"备注", S::Field, "备注"},              {"住院费用合计", S::Field, "住院费用合计"},
               {"押金合计", S::Field, "押金合计"},      {"器械已借总数", S::Field, "器械已借总数"},
               {"器械已还总数", S::Field, "器械已还总数"}};
  d.printRefusal = "您好，此业务未处理或保存，不能打印！谢谢！";
  return d;
}

DischargeNoticeWindow::DischargeNoticeWindow()
    : BusinessWindow(DischargeNoticeWindowDescriptor()) {}

void DischargeNoticeWindow::bindHandlers() {
  bindButton("按钮5", [this] { processNotice(); }, Press::Save);
  bindButton("按钮7", [this] { pickRegisteredPatient(); }, Press::Lookup);
}

void DischargeNoticeWindow::resetDocument() {
  for (const char* total : {"器械已还总数", "器械已借总数", "住院费用合计", "押金合计"})
    setFieldText(total, FormatFixed(0, 2));
}

void DischargeNoticeWindow::processNotice() {
  // The common processing refuses a document stored as 已处理 (for documents
  // whose processing has side effects). A notice has none, and a processed
  // one is saved again: stored with the status it has, then the window
  // starts a new notice as after any 处理. A missing required field is
  // refused by the common processing, which keeps the notice in the window;
  // so does a write that failed, so that nothing typed is lost.
  if (Globals().documentStored == 1 && fieldText("状态框") == kStatusProcessed &&
      !fieldText("出院通知号").empty() && !fieldText("住院号").empty()) {
    if (hold() != SaveOutcome::Failed) startNewDocument();
    return;
  }
  process();
}

bool DischargeNoticeWindow::patientFound(const std::string& patientNumber) {
  DatabaseRef& db = database();
  const Answer<std::string> table = FormTable(db, kAdmissionRegistrationForm);
  if (table.unreachable()) return false;
  const Answer<std::string> registration = SelectFieldByKey(db, table.value(), "ID", "住院号", patientNumber);
  if (registration.unreachable()) return false;
  const long long id = static_cast<long long>(TextToNumber(registration.value()));
  if (id > 0 && !LoadRecordToEdits(window(), db, table.value(), id, 401003, 401007)) return false;
  return loadLists(component("按钮7"));
}

bool DischargeNoticeWindow::loadDocument(long long /*id*/) { return loadLists(component("按钮3")); }

bool DischargeNoticeWindow::loadLists(QWidget* busyButton) {
  DatabaseRef& db = database();
  const std::string patient = fieldText("住院号");
  // The checks may open the fee-accounting and settlement windows; the
  // lists below show the lines as those windows left them. Nothing more is
  // read once the database could not be reached.
  if (!CheckUnpostedPrescriptions(db, patient) || !CheckUnauditedPostings(db, patient) ||
      !CheckSettlementComplete(db, patient))
    return false;

  ShowBusyWindow(busyButton);
  StepReads reads;
  if (auto* list = FindComponentAs<ListView>(window(), "收费项目框")) {
    std::string sql =
        std::string("select * from ") + kChargeLineTable + " where [住院号]=" + Quote(patient);
    if (reads.note(FillListFromQuery(db, *list, sql)))
      setFieldText("住院费用合计", PlainNumberText(RoundToCents(
                                       GridColumnSum(*list, GridColumnByCaption(*list, "金额")))));
  }
  const std::string prescriptions = reads.take(FormTable(db, kPrescriptionForm), "");
  if (auto* list = FindComponentAs<ListView>(window(), "处方框"); list && !prescriptions.empty()) {
    std::string sql = "select * from " + prescriptions + " where [住院号]=" + Quote(patient) +
                      " order by [处方日期]";
    reads.note(FillListFromQuery(db, *list, sql));
  }
  reads.note(FillInstrumentList(db, FindComponentAs<ListView>(window(), "领用框"), kIssues, patient));
  reads.note(FillInstrumentList(db, FindComponentAs<ListView>(window(), "器械框"), kReturns, patient));

  const std::string collections = reads.take(FormTable(db, kDepositCollectionForm), "");
  auto figure = [&](const Answer<double>& amount, const char* field) {
    if (reads.note(amount)) setFieldText(field, FormatFixed(amount.value(), amountDecimals()));
  };
  if (!collections.empty())
    figure(SumColumn(db, collections, "预收金额", "[住院号]=" + Quote(patient)).map(RoundToCents), "押金合计");
  else
    setFieldText("押金合计", FormatFixed(0, amountDecimals()));
  figure(InstrumentQuantity(db, kIssues, patient), "器械已借总数");
  figure(InstrumentQuantity(db, kReturns, patient), "器械已还总数");
  CloseBusyWindow();
  return !reads.unreachable();
}

void RunDischargeNoticeWindow() {
  DischargeNoticeWindow window;
  RunBusinessWindow(window);
}

}  // namespace vx
