/*
 * Runs the fee-accounting window for one inpatient. A lookup fills the prescription list and the
 * treatment and drug posting lists, and the posted, ticked lines of those lists become the
 * accounting list and its 金额. Processing claims a document number and then, in one transaction,
 * moves each listed posting line to accounted, stores the document with its rows and posts its
 * charge lines. A new document starts afterwards. Ticks live as the true value of each posting
 * row's first cell and are shown only as an icon. Opening a stored accounting reloads the
 * patient's lists, then replaces the accounting list and the return list with that accounting's
 * stored lines.
 */
#include "inpatient/charge_audit_window.h"

#include <QDialog>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <utility>
#include <vector>

#include "inpatient/charge_checks.h"
#include "inpatient/charge_posting.h"
#include "inpatient/document_numbering.h"
#include "inpatient/drug_return.h"
#include "inpatient/field_binding.h"
#include "inpatient/list_rows.h"
#include "inpatient/module_globals.h"
#include "inpatient/patient_lookup.h"
#include "inpatient/patient_money.h"
#include "inpatient/record_access.h"
#include "platform/ui/date_box.h"
#include "platform/ui/form_loader.h"
#include "platform/ui/list_view.h"
#include "shared/busy_window.h"
#include "shared/date_text.h"
#include "shared/list_loader.h"
#include "shared/local_files.h"
#include "shared/messages.h"
#include "shared/number_text.h"
#include "shared/outage.h"
#include "shared/sql_operations.h"
#include "shared/sql_text.h"

namespace vx {
namespace {

// The true value of a ticked first cell: isTicked compares against this exact text, so ShowTicks
// must write the same one.
constexpr const char* kTick = "√";
constexpr const char* kNothingPending = "您好，此住院业务没有待核算费用项目！谢谢！";
constexpr const char* kListBuilt = "您好，此住院业务核算完毕，可以进行费用核算处理！谢谢！";
constexpr const char* kAlreadyProcessed = "您好，此费用核算业务已处理，不能重复处理！谢谢！";
constexpr const char* kNothingToProcess = "您好，没有待处理的费用核算项目！谢谢！";
constexpr const char* kNumberMissing = "您好，住院费用核算号不能为空，请核对！谢谢！";
constexpr const char* kPatientMissing = "您好，住院号不能为空，请核对！谢谢！";
constexpr const char* kProcessedText = "您好，住院费用核算处理完毕！谢谢！";

// The tick box of a posting line, drawn as the row's icon: index 0 empty,
// index 1 ticked.
const std::vector<QIcon>& TickIcons() {
  // Built once on first use and shared by every list; the loop order, false then true, is what
  // puts the empty box at index 0.
  static const std::vector<QIcon> icons = [] {
    std::vector<QIcon> set;
    for (bool ticked : {false, true}) {
      QPixmap pixmap(16, 16);
      pixmap.fill(Qt::transparent);
      QPainter p(&pixmap);
      p.setRenderHint(QPainter::Antialiasing, true);
      p.setPen(QPen(QColor(60, 90, 140), 1));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(2.5, 2.5, 11, 11));
      if (ticked) {
        p.setPen(QPen(QColor(20, 120, 40), 2));
        p.drawPolyline(QPolygonF({{4.5, 8}, {7, 11}, {11.5, 5}}));
      }
      p.end();
      set.push_back(QIcon(pixmap));
    }
    return set;
  }();
  return icons;
}

// The rows of a posting list with the given ticks: the tick is the true value
// of the first cell ("√" or ""), shown only as the row's icon.
void ShowTicks(ListView& list, const std::vector<bool>& ticks) {
  // Works on a copy of every row and sets them all back at once. Rows past the end of ticks come
  // out unticked, so an empty vector clears every tick. blanked is sized to the row's cells before
  // its first flag is set, so a row with fewer flags than texts is not written past its end.
  std::vector<ListRow> rows = CopyListRows(list);
  for (size_t r = 0; r < rows.size(); ++r) {
    const bool ticked = r < ticks.size() && ticks[r];
    rows[r].iconIndex = ticked ? 1 : 0;
    rows[r].texts[0] = ticked ? kTick : "";
    rows[r].blanked.resize(rows[r].texts.size(), false);
    rows[r].blanked[0] = true;
  }
  list.setIconSet(TickIcons());
  list.setRows(std::move(rows));
}

}  // namespace

// 住院号 is the patient field and 金额 the only amount field; the number field and its column share one
// name.
BusinessWindowDescriptor ChargeAuditWindowDescriptor() {
  BusinessWindowDescriptor d;
  d.formName = kChargeAuditForm;
  d.formFile = "InpatientChargeAuditWindow";
  d.windowClass = "InpatientChargeAuditWindow";
  d.newButton = "按钮3";
  d.openButton = "按钮4";
  // 处理 (按钮5) is the window's own handler; there is no 挂单.
  d.holdButton = "";
  d.processButton = "";
  d.closeButton = "按钮2";
  d.numberField = "住院费用核算号";
  d.numberColumn = "住院费用核算号";
  d.usesAmounts = true;
  d.amountFields = {"金额"};
  d.patientField = "住院号";
  d.presetLookup = true;
  d.editRange = {401002, 401004};
  d.dateRange = {601001, 601001};
  d.printRefusal = "您好，业务表单尚未处理或保存，不能打印！谢谢！";
  return d;
}

InpatientChargeAuditWindow::InpatientChargeAuditWindow()
    : BusinessWindow(ChargeAuditWindowDescriptor()) {}

ListView* InpatientChargeAuditWindow::list(const char* name) const {
  return qobject_cast<ListView*>(component(name));
}

// Rebuilds the whole tick vector, reading every other row back through isTicked, because ShowTicks
// rewrites every row. A row index outside the list changes no tick.
void InpatientChargeAuditWindow::setTicked(ListView& list, int row, bool ticked) {
  std::vector<bool> ticks;
  for (int r = 0; r < list.rowCount(); ++r) ticks.push_back(r == row ? ticked : isTicked(list, r));
  ShowTicks(list, ticks);
}

// Only the exact tick text counts; any other first-cell value, including whatever a fresh fill put
// there before ShowTicks ran, counts as unticked.
bool InpatientChargeAuditWindow::isTicked(const ListView& list, int row) {
  return list.trueValue(row, 0) == kTick;
}

// 按钮5 and 按钮8 write and are bound as saves, 按钮1 as a lookup; 按钮7 only rebuilds the accounting list
// from the current ticks.
void InpatientChargeAuditWindow::bindHandlers() {
  bindButton("按钮5", [this] { processAccounting(); }, Press::Save);
  bindButton("按钮7", [this] { buildChargeAuditList(); });
  bindButton("按钮8", [this] { returnItems(); }, Press::Save);
  bindButton("按钮1", [this] { pickRegisteredPatient(); }, Press::Lookup);
  for (const char* name : {"医疗框", "药品框"}) {
    if (ListView* l = list(name))
      connect(l, &ListView::cellClicked, this, [l](int row, int column) {
        // Only column 0 toggles. A toggle does not rebuild the accounting list: the change reaches
        // that list and 金额 only through 按钮7.
        if (column == 0) setTicked(*l, row, !isTicked(*l, row));
      });
  }
  // The return list of a prescription is looked up: a return left
  // unsettled is settled first.
  if (ListView* l = list("处方框"))
    connect(l, &ListView::cellActivated, this, [this](int, int) {
      if (settled(Press::Lookup)) loadPrescriptionReturnList();
    });
  if (ListView* l = list("退药框")) {
    // Activating a return row asks its quantity; the filters on 退药框 and 清单框 let eventFilter see
    // the Delete key there.
    connect(l, &ListView::cellActivated, this, [this](int, int) { askReturnQuantity(); });
    l->installEventFilter(this);
  }
  if (ListView* l = list("清单框")) l->installEventFilter(this);
}

bool InpatientChargeAuditWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    auto* l = qobject_cast<ListView*>(watched);
    // The accounting list of a new accounting is narrowed by unticking
    // posting lines, so that 金额 always matches it; a stored one only shows.
    const bool removable =
        l && (l == list("退药框") || (l == list("清单框") && Globals().documentStored == 1));
    // Delete removes the selected row from the return list at any time, and from the accounting
    // list only while a stored accounting is shown. The key is consumed then; any other key or
    // list goes on to the business window's own filter.
    if (removable) {
      RemoveListRow(*l, l->selectedRow());
      return true;
    }
  }
  return BusinessWindow::eventFilter(watched, event);
}

// Forgets whose return list was loaded, so returnItems finds the list loaded for no patient until
// fillReturnList runs again.
void InpatientChargeAuditWindow::resetDocument() { returnPatient_.clear(); }

// The looked-up number is ignored: the load reads 住院号 back from its field.
bool InpatientChargeAuditWindow::patientFound(const std::string&) { return loadChargeAuditPatient(); }

// Every read goes through reads, so one unreachable table does not stop the other lists from
// loading. Such a table does stop the build of the accounting list, and the result is then false.
bool InpatientChargeAuditWindow::loadChargeAuditPatient() {
  DatabaseRef& db = database();
  StepReads reads;
  const std::string patient = fieldText("住院号");
  const std::string registrations = reads.take(FormTable(db, kAdmissionRegistrationForm), "");
  setFieldText("病人姓名", reads.take(SelectFieldByKey(db, registrations, "病人姓名", "住院号", patient),
                                      patientStandIn("病人姓名")));
  ListView* prescriptions = list("处方框");
  const std::string prescriptionTable = reads.take(FormTable(db, kPrescriptionForm), "");
  // A prescription form without a table leaves the prescription list as it was.
  if (prescriptions && !prescriptionTable.empty()) {
    std::string sql = "select * from " + prescriptionTable + " where [住院号]=" + Quote(patient) +
                      " order by [处方日期]";
    // Sorting, renumbering and the unposted check run only after a fill that reached the database;
    // otherwise the old rows keep their numbers.
    if (reads.note(FillListFromQuery(db, *prescriptions, sql))) {
      SortListRowsByDate(*prescriptions, "处方日期");
      // The first column numbers the rows in their new order.
      for (int r = 0; r < prescriptions->rowCount(); ++r)
        prescriptions->setCell(r, 0, std::to_string(r + 1));
      reads.note(CheckUnpostedPrescriptions(db, patient, *prescriptions));
    }
  }
  const std::pair<const char*, const char*> postings[] = {{"医疗框", "住院治疗记帐"},
                                                          {"药品框", "住院发药记帐"}};
  // For each posting list, an unreachable table leaves the list as it was and a form without
  // tables empties it. Otherwise the header and detail are joined on the form's posting number
  // column for this patient.
  for (const auto& [name, form] : postings) {
    ListView* l = list(name);
    if (!l) continue;
    const Answer<std::string> header = FormTable(db, form), detail = FormDetailTable(db, form);
    if (header.unreachable() || detail.unreachable()) {
      reads.note(false);
      continue;
    }
    const std::string& t = header.value();
    const std::string& d = detail.value();
    const std::string k = PostingNumberColumn(form);
    if (t.empty() || d.empty()) {
      l->clearRows();
      continue;
    }
    std::string sql = "select " + d + ".* from " + t + "," + d + " where " + t + ".[" + k +
                      "]=" + d + ".[" + k + "] and " + t + ".[住院号]=" + Quote(patient) +
                      " order by " + d + ".[收费项目编号]";
    // A fresh posting list starts with every line ticked, so by default the build takes every
    // posted line.
    if (reads.note(FillListFromQuery(db, *l, sql)))
      ShowTicks(*l, std::vector<bool>(static_cast<size_t>(l->rowCount()), true));
  }
  // Lists the database could not be reached for build no accounting (and
  // say nothing of what is pending): the lookup or opening tells the outage.
  if (reads.unreachable()) return false;
  buildChargeAuditList();
  return true;
}

// Appends one accounting row copied from a posting row. Its first cell numbers it after the rows
// already there, and its row data carries the posting row's data on to AccountPostingLine. 处方号
// comes from the posting row's 凭证单号, and the state is already the accounted one. 收费日期 is empty
// when the 核算日期 box is missing or holds no valid date.
void InpatientChargeAuditWindow::addChargeAuditRow(ListView& source, const std::string& category,
                                                   int row) {
  ListView* target = list("清单框");
  if (!target) return;
  const DateBox* date = qobject_cast<DateBox*>(component("核算日期"));
  const std::string dateText =
      date && date->value().isValid() ? DateText(DateTimeFromQt(date->value())) : std::string();
  const int r = target->appendRow(std::to_string(target->rowCount() + 1));
  target->setRowData(r, source.rowData(row));
  SetCellByCaption(*target, r, "收费类型", category);
  SetCellByCaption(*target, r, "收费项目编号", CellByCaption(source, row, "收费项目编号"));
  SetCellByCaption(*target, r, "收费项目名称", CellByCaption(source, row, "收费项目名称"));
  SetCellByCaption(*target, r, "收费日期", dateText);
  SetCellByCaption(*target, r, "收费时间", TimeText(LocalDateTimeNow()));
  SetCellByCaption(*target, r, "金额", CellByCaption(source, row, "金额"));
  SetCellByCaption(*target, r, "状态", kChargeAccounted);
  SetCellByCaption(*target, r, "住院号", fieldText("住院号"));
  SetCellByCaption(*target, r, "处方号", CellByCaption(source, row, "凭证单号"));
}

// Rebuilds the accounting list from scratch, and clears the return list and its patient, since
// that list no longer goes with what is shown. 金额 is the list's 金额 column rounded to cents, or 0
// without such a column. For example, ticked posted lines of 10.00 and 2.50 give 12.50, formatted
// to amountDecimals() places.
void InpatientChargeAuditWindow::buildChargeAuditList() {
  ListView* accounting = list("清单框");
  if (!accounting) return;
  accounting->clearRows();
  if (ListView* returns = list("退药框")) returns->clearRows();
  returnPatient_.clear();
  const std::pair<const char*, const char*> sources[] = {{"医疗框", kCategoryTreatment},
                                                         {"药品框", kCategoryDrug}};
  for (const auto& [name, category] : sources) {
    ListView* l = list(name);
    if (!l) continue;
    for (int r = 0; r < l->rowCount(); ++r)
      if (CellByCaption(*l, r, "状态") == kChargePosted && isTicked(*l, r))
        addChargeAuditRow(*l, category, r);
  }
  const int amount = GridColumnByCaption(*accounting, "金额");
  const double sum = amount < 0 ? 0 : RoundToCents(GridColumnSum(*accounting, amount));
  setFieldText("金额", FormatFixed(sum, amountDecimals()));
  ShowMessage(accounting->rowCount() == 0 ? kNothingPending : kListBuilt);
}

// Stores the accounting by its own path rather than the business window's save. The checks run in
// order: a stored accounting, incomplete data, an empty list and missing fields are all refused
// before any table is read.
void InpatientChargeAuditWindow::processAccounting() {
  ListView* accounting = list("清单框");
  if (!accounting) return;
  if (Globals().documentStored == 1) return ShowMessage(kAlreadyProcessed);
  if (!shownDataComplete()) return;
  if (accounting->rowCount() == 0) return ShowMessage(kNothingToProcess);
  if (!requiredFieldsPresent({{"住院费用核算号", kNumberMissing}, {"住院号", kPatientMissing}}))
    return;
  const std::string patient = fieldText("住院号");
  // The lines listed belong to the patient looked up: another 住院号 typed
  // since would put them on the wrong patient.
  if (!lookedUpPatientStillShown()) return;

  DatabaseRef& db = database();
  const Answer<std::string> tableRead = FormTable(db, kChargeAuditForm);
  const Answer<std::string> detailRead = FormDetailTable(db, kChargeAuditForm);
  if (tableRead.unreachable() || detailRead.unreachable()) return TellDatabaseUnreachable();
  const std::string table = tableRead.value(), detail = detailRead.value();
  // Rows without a detail table cannot be stored (SaveGridRows says so):
  // said before anything is written.
  if (detail.empty()) return ShowMessage("错误的标记！", 0);
  // The stored 核算金额 is summed again from the list rows rather than read back from the 金额 field.
  const double amount = RoundToCents(
      GridColumnSum(*accounting, GridColumnByCaption(*accounting, "金额")));
  const DateBox* date = qobject_cast<DateBox*>(component("核算日期"));
  const std::string dateText =
      date && date->value().isValid() ? DateText(DateTimeFromQt(date->value())) : std::string();
  const std::string previewed = fieldText("住院费用核算号");

  // The number is claimed now, under the form's number lock, so that two
  // workstations never store the same previewed number. The posting lines,
  // the document, its rows and the charge lines are one transaction: each
  // listed posting line goes from "记" to "结" as it was shown, or nothing
  // is stored.
  StoredCheck unsettled;
  const std::optional<std::string> stored = SaveWithClaimedNumber(
      db, kChargeAuditForm, "住院费用核算号",
      [&](const ClaimedNumber& claim, long long& documentId) {
        // The claimed number goes into the field first, since the rows and charge lines below are
        // written under it.
        const std::string& number = claim.number;
        setFieldText("住院费用核算号", number);
        for (int r = 0; r < accounting->rowCount(); ++r) {
          if (AccountPostingLine(db, CellByCaption(*accounting, r, "收费类型"), patient,
                                 CellByCaption(*accounting, r, "收费项目编号"),
                                 accounting->rowData(r)) == 1)
            continue;
          // Accounted, returned or changed on another workstation since the
          // lists were loaded (a write that failed is reported as such).
          return WriteStep::Refuse(
              ChargeLineChangedText(CellByCaption(*accounting, r, "收费项目编号"),
                                    CellByCaption(*accounting, r, "收费项目名称")));
        }
        const std::string header =
            "([住院费用核算号],[核算日期],[住院号],[病人姓名],[核算金额],[业务时间],[操作人]) "
            "values (" +
            Quote(number) + "," + Quote(dateText) + "," + Quote(patient) + "," +
            Quote(fieldText("病人姓名")) + "," + Quote(FormatFixed(amount, amountDecimals())) +
            "," + Quote(DateTimeText(LocalDateTimeNow())) + "," + Quote(ReadUserInfoFile()) + ")";
        if (WriteStep row = InsertDocumentRow(db, table, header, documentId); !row.kept()) return row;
        // The step counts as written only when every grid row is saved and the number of posted
        // charge lines equals the list's row count: three listed rows need three charge lines.
        return WriteStep::Written(
            SaveGridRows(db, *accounting, "住院费用核算号", number, detail) &&
            PostChargeLines(db, *accounting, kBusinessAccounting, number, patient,
                            kChargeAccounted, 0)
                    .written == accounting->rowCount());
      },
      &unsettled);
  // Nothing was stored: the lists stay as they are, nothing selected is
  // lost.
  if (!stored) {
    // The done message is handed over to be shown once the write is found stored, and
    // whenStoredThen queues the new document for that same moment.
    claimNotStored(unsettled, "住院费用核算号", previewed, [] { ShowMessage(kProcessedText); });
    whenStoredThen([this] { startNewDocument(); });
    return;
  }
  ShowMessage(kProcessedText);
  startNewDocument();
}

// The stored ID is not used; the accounting is found by its number. Reloading the patient rebuilds
// the accounting list and rewrites 金额 from the current ticks, so the stored 金额 is kept aside and
// put back. The list is then refilled with the rows stored under the number, and the return list
// with that accounting's lines. Any unreachable read makes the result false.
bool InpatientChargeAuditWindow::loadDocument(long long) {
  const std::string stored = fieldText("金额");
  StepReads reads;
  reads.note(loadChargeAuditPatient());
  setFieldText("金额", stored);
  DatabaseRef& db = database();
  const std::string detail = reads.take(FormDetailTable(db, kChargeAuditForm), "");
  if (ListView* accounting = list("清单框"); accounting && !detail.empty()) {
    std::string sql = "select * from " + detail + " where [住院费用核算号]=" +
                      Quote(fieldText("住院费用核算号"));
    reads.note(FillListFromQuery(db, *accounting, sql));
  }
  reads.note(fillReturnList(".[住院费用核算号]=" + Quote(fieldText("住院费用核算号"))));
  return !reads.unreachable();
}

// The window lives only as long as the RunBusinessWindow call.
void RunChargeAuditWindow() {
  InpatientChargeAuditWindow window;
  RunBusinessWindow(window);
}

}  // namespace vx
