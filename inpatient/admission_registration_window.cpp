#include "inpatient/admission_registration_window.h"

#include <QDialog>
#include <algorithm>
#include <optional>
#include <vector>

#include "inpatient/field_binding.h"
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
#include "shared/write_action.h"

namespace vx {
namespace {

constexpr const char* kOutpatientForm = "挂号";
constexpr const char* kNoticeForm = "住院通知";
constexpr const char* kDepositForm = "押金收取";
constexpr const char* kProcessed = "已处理";

constexpr const char* kOutpatientRefused = "您好，此门诊挂号单未处理或已锁定！谢谢！";
constexpr const char* kOutpatientNoticeRefused =
    "您好，此门诊挂号单所关联住院通知单未处理或已锁定！谢谢！";
constexpr const char* kOutpatientRegistered = "您好，此门诊挂号单已有住院登记！谢谢！";
constexpr const char* kNoticeRefused = "您好，此住院通知单未处理或已锁定！谢谢！";
constexpr const char* kNoticeRegistered = "您好，此住院通知单已有住院登记！谢谢！";
constexpr const char* kBedRequired = "您好，病床编号不能为空，请重新核对！谢谢！";
constexpr const char* kVacant = "空置状态";
constexpr const char* kOccupied = "使用状态";

std::string BedTakenText(const std::string& name, const std::string& number) {
  return "您好，病床" + name + "（" + number + "）已在其他工作站占用，请重新选择病床！谢谢！";
}

long long IdOf(const std::string& text) { return static_cast<long long>(TextToNumber(text)); }

// Dates are stored as texts without leading zeros ("2026-3-5"), which the
// engines would order as texts; the rows are put in date order here. Rows
// whose date cannot be read go last; equal dates keep the engine's order.
void SortRowsByDate(ListView& list, const std::string& dateTitle) {
  const int dateColumn = list.columnByTitle(dateTitle);
  if (dateColumn < 0 || list.rowCount() < 2) return;
  struct Kept {
    std::optional<DateTime> date;
    ListRow row;
    std::vector<int> blanked;  // columns shown empty although they hold a value
  };
  std::vector<Kept> rows;
  for (int r = 0; r < list.rowCount(); ++r) {
    Kept k;
    k.row.iconIndex = list.rowIconIndex(r);
    k.row.data = list.rowData(r);
    for (int c = 0; c < list.columnCount(); ++c) {
      const std::string value = list.trueValue(r, c);
      k.row.texts.push_back(value);
      if (list.cellText(r, c) != value) k.blanked.push_back(c);
    }
    k.date = ParseDateText(list.trueValue(r, dateColumn));
    rows.push_back(std::move(k));
  }
  std::stable_sort(rows.begin(), rows.end(), [](const Kept& a, const Kept& b) {
    if (a.date && b.date) return *a.date < *b.date;
    return a.date.has_value() && !b.date.has_value();
  });
  std::vector<ListRow> ordered;
  for (const Kept& k : rows) ordered.push_back(k.row);
  list.clearRows();
  list.appendRows(std::move(ordered));
  for (int r = 0; r < static_cast<int>(rows.size()); ++r)
    for (int c : rows[r].blanked) list.blankCell(r, c);
}

}  // namespace

BusinessWindowDescriptor AdmissionRegistrationWindowDescriptor() {
  BusinessWindowDescriptor d;
  d.formName = kAdmissionRegistrationFormName;
  d.formFile = "AdmissionRegistrationWindow";
  d.windowClass = "AdmissionRegistrationWindow";
  d.title = "住院登记";
  d.newButton = "按钮2";
  d.openButton = "按钮3";
  d.holdButton = "按钮4";
  d.processButton = "按钮5";
  d.printButton = "按钮6";
  d.closeButton = "按钮1";
  d.numberField = "住院号";
  d.numberColumn = "住院号";
  d.statusField = "状态框";
  d.dictionaries = {{"科室", "科室"}};
  d.editRange = {401002, 401008};
  d.comboRange = {501001, 501002};
  d.dateRange = {601001, 601001};
  d.required = {{"住院号", "您好，住院号不能为空，请重新核对！谢谢！"},
                {"门诊号", "您好，门诊号不能为空，请重新核对！谢谢！"},
                // The notice is looked up from the 门诊号: that is where to go on.
                {"住院通知号", "您好，住院通知号不能为空，请重新核对！谢谢！", "门诊号"}};
  d.blockingStatus = kProcessed;
  d.refusalBefore = "您好，此住院登记业务";
  d.refusalAfter = "不能重复处理！谢谢！";
  using S = ColumnSource;
  d.columns = {{"住院号", S::Number, ""},           {"状态", S::Status, ""},
               {"入院日期", S::Field, "入院日期"},   {"门诊号", S::Field, "门诊号"},
               {"科室", S::Field, "科室"},           {"病人姓名", S::Field, "病人姓名"},
               {"病床编号", S::Field, "病床编号"},   {"病床名称", S::Field, "病床名称"},
               {"医生", S::Field, "医生"},           {"住院通知号", S::Field, "住院通知号"},
               {"门诊医生", S::Field, "门诊医生"}};
  // Holding and processing end with the same words.
  d.processedMessage = "您好，数据处理完毕！谢谢！";
  d.heldMessage = "您好，数据处理完毕！谢谢！";
  d.printRefusal = "您好，此住院业务未保存或未处理！不能打印，谢谢！";
  return d;
}

AdmissionRegistrationWindow::AdmissionRegistrationWindow()
    : BusinessWindow(AdmissionRegistrationWindowDescriptor()) {}

void AdmissionRegistrationWindow::bindHandlers() {
  bindButton("按钮8", [this] { lookUpOutpatient(); });
  bindButton("按钮7", [this] { lookUpNotice(); });
}

void AdmissionRegistrationWindow::fillDepositList() {
  auto* list = FindComponentAs<ListView>(window(), "框1");
  if (!list) return;
  DatabaseRef& db = database();
  // No order by: the dates are put in order on this side.
  std::string sql = "select * from " + FormTable(db, kDepositForm) +
                    " where [住院号]=" + Quote(fieldText("住院号")) + " and [状态]=" +
                    Quote(kProcessed);
  FillListFromQuery(db, *list, sql);
  SortRowsByDate(*list, "收取日期");
}

void AdmissionRegistrationWindow::lookUpOutpatient() {
  const long long picked =
      SplitPickResult(pickStoredDocument(kOutpatientForm), component("门诊号"));
  const std::string outpatient = fieldText("门诊号");
  if (picked <= 0 || outpatient.empty()) return;

  DatabaseRef& db = database();
  if (SelectFieldByKey(db, FormTable(db, kOutpatientForm), "状态", "门诊号", outpatient) !=
      kProcessed) {
    ShowMessage(kOutpatientRefused);
    setFieldText("门诊号", "");
    return;
  }
  const std::string noticeTable = FormTable(db, kNoticeForm);
  // The first notice of the outpatient registration decides.
  if (SelectFieldByKey(db, noticeTable, "状态", "门诊号", outpatient) != kProcessed) {
    ShowMessage(kOutpatientNoticeRefused);
    setFieldText("门诊号", "");
    return;
  }
  const std::string processedNotice =
      "[门诊号]=" + Quote(outpatient) + " and [状态]=" + Quote(kProcessed);
  setFieldText("住院通知号", SelectField(db, noticeTable, "住院通知号", processedNotice));

  const std::string existing =
      SelectField(db, FormTable(db, kAdmissionRegistrationFormName), "住院号",
                  "[住院通知号]=" + Quote(fieldText("住院通知号")) + " and [门诊号]=" +
                      Quote(outpatient));
  if (!existing.empty()) {
    ShowMessage(kOutpatientRegistered);
    setFieldText("住院号", existing);
    loadExistingRegistration();
    return;
  }
  startNewDocumentKeeping({"门诊号", "住院通知号"});
  setFieldText("病人姓名", SelectField(db, noticeTable, "病人姓名", processedNotice));
  setFieldText("门诊医生", SelectField(db, noticeTable, "医生", processedNotice));
  setFieldText("科室", SelectField(db, noticeTable, "科室", processedNotice));
  fillDepositList();
}

void AdmissionRegistrationWindow::lookUpNotice() {
  const long long id = SplitPickResult(pickStoredDocument(kNoticeForm), component("住院通知号"));
  if (id <= 0 || fieldText("住院通知号").empty()) return;

  DatabaseRef& db = database();
  const std::string noticeTable = FormTable(db, kNoticeForm);
  const std::string idText = std::to_string(id);
  if (SelectFieldByKey(db, noticeTable, "状态", "ID", idText) != kProcessed) {
    ShowMessage(kNoticeRefused);
    setFieldText("住院通知号", "");
    return;
  }
  LoadRecordToEdits(window(), db, noticeTable, id, 401002, 401002);  // 门诊号

  const std::string existing =
      SelectField(db, FormTable(db, kAdmissionRegistrationFormName), "住院号",
                  "[住院通知号]=" + Quote(fieldText("住院通知号")) + " and [门诊号]=" +
                      Quote(fieldText("门诊号")));
  if (!existing.empty()) {
    ShowMessage(kNoticeRegistered);
    setFieldText("住院号", existing);
    loadExistingRegistration();
    return;
  }
  startNewDocumentKeeping({"门诊号", "住院通知号"});
  LoadRecordToEdits(window(), db, noticeTable, id, 401007, 401007);    // 病人姓名
  LoadRecordToCombos(window(), db, noticeTable, id, 501002, 501002);   // 科室
  setFieldText("门诊医生", SelectFieldByKey(db, noticeTable, "医生", "ID", idText));
  fillDepositList();
}

void AdmissionRegistrationWindow::loadExistingRegistration() {
  const std::string number = fieldText("住院号");
  if (number.empty()) return;
  DatabaseRef& db = database();
  const std::string table = FormTable(db, kAdmissionRegistrationFormName);
  const long long id = IdOf(SelectField(
      db, table, "ID", "[住院号]=" + Quote(number) + " and [门诊号]=" + Quote(fieldText("门诊号"))));
  LoadRecordToEdits(window(), db, table, id, 401002, 401008);
  LoadRecordToCombos(window(), db, table, id, 501001, 501002);
  LoadRecordToDates(window(), db, table, id, 601001, 601001);
  markDocumentStored(id);
  fillDepositList();
}

void AdmissionRegistrationWindow::loadDocument(long long /*id*/) { fillDepositList(); }

bool AdmissionRegistrationWindow::checkSave(int /*processing*/) {
  heldBed_.clear();
  if (fieldText("病床编号").empty()) {
    ShowMessage(kBedRequired);
    return false;
  }
  return true;
}

bool AdmissionRegistrationWindow::readStoredDocument(long long id) {
  DatabaseRef& db = database();
  QueryResult stored =
      RunQuery(db, "select * from " + FormTable(db, kAdmissionRegistrationFormName) +
                       " where [ID]=" + std::to_string(id) + ";", 1);
  if (!stored.ok()) return false;
  // Processing took the bed; a lock keeps the state before it in 备注, and
  // neither a lock nor holding the registration again gives the bed back.
  if (!stored.atEnd() && (stored.text("状态") == kProcessed || stored.text("备注") == kProcessed))
    heldBed_ = stored.text("病床编号");
  return true;
}

bool AdmissionRegistrationWindow::applySideEffects() {
  DatabaseRef& db = database();
  const std::string notice = fieldText("住院通知号");
  const std::string outpatient = fieldText("门诊号");
  const std::string bed = fieldText("病床编号");
  const std::string beds = ObjectDataTable(db, "病床");
  // The notice is consumed by this registration.
  if (UpdateRecords(db, FormTable(db, kNoticeForm), "[状态]='已锁定'",
                    "[住院通知号]=" + Quote(notice) + " and [门诊号]=" + Quote(outpatient)) != 1)
    return false;
  const std::string occupy = std::string("[状态]=") + Quote(kOccupied);
  // A registration saved again with the bed it already holds keeps it;
  // otherwise the bed is taken only while it is still vacant: another
  // workstation may have given it to another patient since it was picked.
  const bool held = !heldBed_.empty() && bed == heldBed_;
  if (UpdateRecords(db, beds, occupy,
                    "[病床编号]=" + Quote(bed) + (held ? "" : " and [状态]=" + Quote(kVacant))) != 1)
    return false;
  if (held || LastAffectedRows(db) != 0) return true;
  QueryResult known =
      RunQuery(db, "select [病床名称] from " + beds + " where [病床编号]=" + Quote(bed) + ";", 1);
  if (!known.ok()) return false;
  // A bed number the bed table does not know has no bed to take.
  if (known.atEnd()) return true;
  const std::string name = known.text(size_t{0});
  RefuseWriteAction(BedTakenText(name.empty() ? fieldText("病床名称") : name, bed));
  return false;
}

void RunAdmissionRegistrationWindow() {
  AdmissionRegistrationWindow window;
  RunBusinessWindow(window);
}

}  // namespace vx
