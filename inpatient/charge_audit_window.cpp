#include "inpatient/charge_audit_window.h"

#include <QDialog>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

#include "inpatient/charge_checks.h"
#include "inpatient/charge_posting.h"
#include "inpatient/document_numbering.h"
#include "inpatient/drug_return.h"
#include "inpatient/field_binding.h"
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
#include "shared/qt_message_port.h"
#include "shared/messages.h"
#include "shared/number_text.h"
#include "shared/sql_operations.h"
#include "shared/sql_text.h"
#include "shared/write_action.h"

namespace vx {
namespace {

constexpr const char* kRegistrationForm = "住院登记";
constexpr const char* kPrescriptionForm = "电子处方";
constexpr const char* kTick = "√";
constexpr const char* kNothingPending = "您好，此住院业务没有待核算费用项目！谢谢！";
constexpr const char* kListBuilt = "您好，此住院业务核算完毕，可以进行费用核算处理！谢谢！";
constexpr const char* kAlreadyProcessed = "您好，此费用核算业务已处理，不能重复处理！谢谢！";
constexpr const char* kNothingToProcess = "您好，没有待处理的费用核算项目！谢谢！";
constexpr const char* kNumberMissing = "您好，住院费用核算号不能为空，请核对！谢谢！";
constexpr const char* kPatientMissing = "您好，住院号不能为空，请核对！谢谢！";
constexpr const char* kProcessedText = "您好，住院费用核算处理完毕！谢谢！";
constexpr const char* kGateRefused = "您好，此住院号未处理或已锁定！谢谢！";
constexpr const char* kZeroQuantity =
    "您好，当前退费医疗药品项目列表中存在零数量退费项目，不能继续，谢谢！";
constexpr const char* kQuantityTooLarge = "您好，退药数量不能小于0或超过可退数量";
constexpr const char* kReturnDone = "您好，住院退药退费处理完毕！";

QuantityInput& Input() {
  static QuantityInput input;
  return input;
}

std::string Cell(const ListView& list, int row, const char* caption) {
  const int column = list.columnByTitle(caption);
  return column < 0 ? std::string() : list.trueValue(row, column);
}

void SetCellByCaption(ListView& list, int row, const char* caption, const std::string& text) {
  const int column = list.columnByTitle(caption);
  if (column >= 0) list.setCell(row, column, text);
}

// A list's rows as they stand, with the cells shown blank (columns the user
// may not see): the list keeps its rows itself, so removing a row or changing
// a row's icon writes the rows again, and the blanking must survive that.
struct RowCopy {
  ListRow row;
  std::vector<bool> blanked;
};

std::vector<RowCopy> CopyRows(const ListView& list) {
  std::vector<RowCopy> rows;
  for (int r = 0; r < list.rowCount(); ++r) {
    RowCopy copy;
    copy.row.data = list.rowData(r);
    copy.row.iconIndex = list.rowIconIndex(r);
    for (int c = 0; c < list.columnCount(); ++c) {
      copy.row.texts.push_back(list.trueValue(r, c));
      copy.blanked.push_back(list.cellText(r, c).empty() && !list.trueValue(r, c).empty());
    }
    rows.push_back(std::move(copy));
  }
  return rows;
}

void PutRows(ListView& list, std::vector<RowCopy> rows) {
  std::vector<ListRow> plain;
  for (RowCopy& copy : rows) plain.push_back(copy.row);
  list.clearRows();
  list.appendRows(std::move(plain));
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].blanked.size(); ++c)
      if (rows[r].blanked[c]) list.blankCell(static_cast<int>(r), static_cast<int>(c));
}

void RemoveListRow(ListView& list, int removed) {
  if (removed < 0 || removed >= list.rowCount()) return;
  std::vector<RowCopy> rows = CopyRows(list);
  rows.erase(rows.begin() + removed);
  PutRows(list, std::move(rows));
}

// Dates are stored as texts without leading zeros ("2026-3-10"), which the
// server orders as texts: the rows are put in date order here, keeping the
// server's order among equal dates and putting unreadable dates last. The row
// numbers of the first column follow the new order.
void SortByDateColumn(ListView& list, const char* caption) {
  const int column = list.columnByTitle(caption);
  if (column < 0) return;
  std::vector<RowCopy> rows = CopyRows(list);
  auto key = [column](const RowCopy& r) {
    const std::optional<DateTime> d = ParseDateText(r.row.texts[static_cast<size_t>(column)]);
    return d ? std::make_tuple(0, d->year, d->month, d->day, d->hour, d->minute, d->second)
             : std::make_tuple(1, 0, 0, 0, 0, 0, 0);
  };
  std::stable_sort(rows.begin(), rows.end(),
                   [&key](const RowCopy& a, const RowCopy& b) { return key(a) < key(b); });
  for (size_t r = 0; r < rows.size(); ++r) rows[r].row.texts[0] = std::to_string(r + 1);
  PutRows(list, std::move(rows));
}

// The tick box of a posting line, drawn as the row's icon: index 0 empty,
// index 1 ticked.
const std::vector<QIcon>& TickIcons() {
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
  std::vector<RowCopy> rows = CopyRows(list);
  for (size_t r = 0; r < rows.size(); ++r) {
    const bool ticked = r < ticks.size() && ticks[r];
    rows[r].row.iconIndex = ticked ? 1 : 0;
    rows[r].row.texts[0] = ticked ? kTick : "";
    rows[r].blanked[0] = true;
  }
  list.setIconSet(TickIcons());
  PutRows(list, std::move(rows));
}

}  // namespace

void SetQuantityInput(QuantityInput input) { Input() = std::move(input); }

BusinessWindowDescriptor ChargeAuditWindowDescriptor() {
  BusinessWindowDescriptor d;
  d.formName = kChargeAuditFormName;
  d.formFile = "InpatientChargeAuditWindow";
  d.windowClass = "InpatientChargeAuditWindow";
  d.title = "住院费用核算";
  d.newButton = "按钮3";
  d.openButton = "按钮4";
  // 处理 (按钮5) is the window's own handler; there is no 挂单.
  d.printButton = "按钮6";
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

void InpatientChargeAuditWindow::setTicked(ListView& list, int row, bool ticked) {
  std::vector<bool> ticks;
  for (int r = 0; r < list.rowCount(); ++r) ticks.push_back(r == row ? ticked : isTicked(list, r));
  ShowTicks(list, ticks);
}

bool InpatientChargeAuditWindow::isTicked(const ListView& list, int row) {
  return list.trueValue(row, 0) == kTick;
}

void InpatientChargeAuditWindow::bindHandlers() {
  bindButton("按钮5", [this] { processAccounting(); });
  bindButton("按钮7", [this] { buildChargeAuditList(); });
  bindButton("按钮8", [this] { returnItems(); });
  bindButton("按钮1", [this] { pickRegisteredPatient(); });
  for (const char* name : {"医疗框", "药品框"}) {
    if (ListView* l = list(name))
      connect(l, &ListView::cellClicked, this, [l](int row, int column) {
        if (column == 0) setTicked(*l, row, !isTicked(*l, row));
      });
  }
  if (ListView* l = list("处方框"))
    connect(l, &ListView::cellActivated, this,
            [this](int, int) { loadPrescriptionReturnList(); });
  if (ListView* l = list("退药框")) {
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
    if (removable) {
      RemoveListRow(*l, l->selectedRow());
      return true;
    }
  }
  return BusinessWindow::eventFilter(watched, event);
}

void InpatientChargeAuditWindow::resetDocument() {
  lookedUpPatient_.clear();
  returnPatient_.clear();
}

void InpatientChargeAuditWindow::patientFound(const std::string&) { loadChargeAuditPatient(); }

void InpatientChargeAuditWindow::loadChargeAuditPatient() {
  DatabaseRef& db = database();
  const std::string patient = fieldText("住院号");
  lookedUpPatient_ = patient;
  setFieldText("病人姓名", SelectFieldByKey(db, FormTable(db, kRegistrationForm), "病人姓名",
                                            "住院号", patient));
  ListView* prescriptions = list("处方框");
  const std::string prescriptionTable = FormTable(db, kPrescriptionForm);
  if (prescriptions && !prescriptionTable.empty()) {
    std::string sql = "select * from " + prescriptionTable + " where [住院号]=" + Quote(patient) +
                      " order by [处方日期]";
    FillListFromQuery(db, *prescriptions, sql);
    SortByDateColumn(*prescriptions, "处方日期");
    CheckUnpostedPrescriptions(db, patient, *prescriptions);
  }
  const std::pair<const char*, const char*> postings[] = {{"医疗框", "住院治疗记帐"},
                                                          {"药品框", "住院发药记帐"}};
  for (const auto& [name, form] : postings) {
    ListView* l = list(name);
    if (!l) continue;
    const std::string t = FormTable(db, form);
    const std::string d = FormDetailTable(db, form);
    const std::string k = PostingNumberColumn(form);
    if (t.empty() || d.empty()) {
      l->clearRows();
      continue;
    }
    std::string sql = "select " + d + ".* from " + t + "," + d + " where " + t + ".[" + k +
                      "]=" + d + ".[" + k + "] and " + t + ".[住院号]=" + Quote(patient) +
                      " order by " + d + ".[收费项目编号]";
    FillListFromQuery(db, *l, sql);
    ShowTicks(*l, std::vector<bool>(static_cast<size_t>(l->rowCount()), true));
  }
  buildChargeAuditList();
}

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
  SetCellByCaption(*target, r, "收费项目编号", Cell(source, row, "收费项目编号"));
  SetCellByCaption(*target, r, "收费项目名称", Cell(source, row, "收费项目名称"));
  SetCellByCaption(*target, r, "收费日期", dateText);
  SetCellByCaption(*target, r, "收费时间", TimeText(LocalDateTimeNow()));
  SetCellByCaption(*target, r, "金额", Cell(source, row, "金额"));
  SetCellByCaption(*target, r, "状态", kChargeAccounted);
  SetCellByCaption(*target, r, "住院号", fieldText("住院号"));
  SetCellByCaption(*target, r, "处方号", Cell(source, row, "凭证单号"));
}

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
      if (Cell(*l, r, "状态") == kChargePosted && isTicked(*l, r))
        addChargeAuditRow(*l, category, r);
  }
  const int amount = GridColumnByCaption(*accounting, "金额");
  const double sum = amount < 0 ? 0 : RoundToCents(GridColumnSum(*accounting, amount));
  setFieldText("金额", FormatFixed(sum, amountDecimals()));
  ShowMessage(accounting->rowCount() == 0 ? kNothingPending : kListBuilt);
}

void InpatientChargeAuditWindow::processAccounting() {
  ListView* accounting = list("清单框");
  if (!accounting) return;
  if (Globals().documentStored == 1) return ShowMessage(kAlreadyProcessed);
  if (accounting->rowCount() == 0) return ShowMessage(kNothingToProcess);
  if (!requiredFieldsPresent({{"住院费用核算号", kNumberMissing}, {"住院号", kPatientMissing}}))
    return;
  const std::string patient = fieldText("住院号");
  // The lines listed belong to the patient looked up: another 住院号 typed
  // since would put them on the wrong patient.
  if (!PatientStillLookedUp(*this, lookedUpPatient_)) return;

  DatabaseRef& db = database();
  const std::string table = FormTable(db, kChargeAuditFormName);
  const std::string detail = FormDetailTable(db, kChargeAuditFormName);
  // Rows without a detail table cannot be stored (SaveGridRows says so):
  // said before anything is written.
  if (detail.empty()) return ShowMessage("错误的标记！", 0);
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
  const std::optional<std::string> stored =
      SaveWithClaimedNumber(db, kChargeAuditFormName, [&](const ClaimedNumber& claim) {
        const std::string& number = claim.number;
        setFieldText("住院费用核算号", number);
        for (int r = 0; r < accounting->rowCount(); ++r) {
          if (AccountPostingLine(db, Cell(*accounting, r, "收费类型"), patient,
                                 Cell(*accounting, r, "收费项目编号"),
                                 accounting->rowData(r)) == 1)
            continue;
          // Accounted, returned or changed on another workstation since the
          // lists were loaded (a write that failed is reported as such).
          RefuseWriteAction(ChargeLineChangedText(Cell(*accounting, r, "收费项目编号"),
                                                  Cell(*accounting, r, "收费项目名称")));
          return false;
        }
        const std::string header =
            "([住院费用核算号],[核算日期],[住院号],[病人姓名],[核算金额],[业务时间],[操作人]) "
            "values (" +
            Quote(number) + "," + Quote(dateText) + "," + Quote(patient) + "," +
            Quote(fieldText("病人姓名")) + "," + Quote(FormatFixed(amount, amountDecimals())) +
            "," + Quote(DateTimeText(LocalDateTimeNow())) + "," + Quote(ReadUserInfoFile()) + ")";
        return InsertRecord(db, table, header) == 1 &&
               SaveGridRows(db, *accounting, "住院费用核算号", number, detail) &&
               PostChargeLines(db, *accounting, kBusinessAccounting, number, patient,
                               kChargeAccounted, 0)
                       .written == accounting->rowCount();
      });
  // Nothing was stored: the lists stay as they are, nothing selected is lost.
  if (!stored) {
    setFieldText("住院费用核算号", previewed);
    return;
  }
  ShowMessage(kProcessedText);
  reset();
}

void InpatientChargeAuditWindow::loadDocument(long long) {
  const std::string stored = fieldText("金额");
  loadChargeAuditPatient();
  setFieldText("金额", stored);
  DatabaseRef& db = database();
  const std::string detail = FormDetailTable(db, kChargeAuditFormName);
  if (ListView* accounting = list("清单框"); accounting && !detail.empty()) {
    std::string sql = "select * from " + detail + " where [住院费用核算号]=" +
                      Quote(fieldText("住院费用核算号"));
    FillListFromQuery(db, *accounting, sql);
  }
  loadAccountingReturnList();
}

void InpatientChargeAuditWindow::fillReturnList(const std::string& restriction) {
  ListView* returns = list("退药框");
  if (!returns) return;
  DatabaseRef& db = database();
  const std::string d = FormDetailTable(db, kChargeAuditFormName);
  const std::string patient = fieldText("住院号");
  if (d.empty()) {
    returns->clearRows();
    return;
  }
  // One row per charge line. An item that stands on several lines of one
  // prescription has as many accounting rows and charge lines, written in
  // the same order by the accounting: the n-th accounting row of the item is
  // bound to its n-th charge line (both counted by ID), so that each row
  // returns from its own line. The unit price is the item's first
  // prescription line's. The quantity left is computed below and not by the
  // server, so that a unit price of 0 divides nothing; the ordering names
  // its table, as the joined tables share these columns.
  const std::string sameItem = "[处方号]=" + d + ".[处方号] and P.[类型]=" + d +
                               ".[收费类型] and P.[收费项目编号]=" + d + ".[收费项目编号]";
  std::string sql =
      "select " + d + ".[ID]," + d + ".[住院费用核算号],jcb_sf_zy.[ID] as [收费ID],"
      "jcb_sf_zy.[住院号],jcb_sf_zy.[业务号],jcb_sf_zy.[状态],jcb_sf_zy.[收费类型],"
      "jcb_sf_zy.[收费日期],jcb_sf_zy.[收费时间],jcb_sf_zy.[金额],jcb_sf_zy.[收费项目名称],"
      "jcb_sf_zy.[处方号],(jcb_sf_zy.[金额]) as [总额],(select P.[单价] from list_dzcf_grd P "
      "where P." + sameItem + " order by P.[ID] limit 1) as [单价]," + d + ".[收费项目编号] "
      "from jcb_sf_zy," + d + " where " + d + restriction + " and " + d + ".[住院号]=" +
      Quote(patient) + " and exists (select P.[ID] from list_dzcf_grd P where P." + sameItem +
      ") and jcb_sf_zy.[住院号]=" + Quote(patient) + " and jcb_sf_zy.[处方号]=" + d +
      ".[处方号] and jcb_sf_zy.[收费类型]=" + d + ".[收费类型] and jcb_sf_zy.[收费项目]=" + d +
      ".[收费项目编号] and (select count(A.[ID]) from " + d + " A where A.[住院号]=" + d +
      ".[住院号] and A.[处方号]=" + d + ".[处方号] and A.[收费类型]=" + d +
      ".[收费类型] and A.[收费项目编号]=" + d + ".[收费项目编号] and A.[ID]<=" + d +
      ".[ID])=(select count(C.[ID]) from jcb_sf_zy C where C.[住院号]=jcb_sf_zy.[住院号] and "
      "C.[处方号]=jcb_sf_zy.[处方号] and C.[收费类型]=jcb_sf_zy.[收费类型] and "
      "C.[收费项目]=jcb_sf_zy.[收费项目] and C.[ID]<=jcb_sf_zy.[ID]) "
      "order by jcb_sf_zy.[收费类型],jcb_sf_zy.[收费项目],jcb_sf_zy.[ID]";
  FillListFromQuery(db, *returns, sql);
  for (int r = 0; r < returns->rowCount(); ++r) {
    const double left = ReturnableQuantity(TextToNumber(Cell(*returns, r, "总额")),
                                           TextToNumber(Cell(*returns, r, "单价")));
    SetCellByCaption(*returns, r, "数量", ReturnQuantityText(left));
  }
  returnPatient_ = patient;
}

void InpatientChargeAuditWindow::loadPrescriptionReturnList() {
  ListView* prescriptions = list("处方框");
  if (!prescriptions || prescriptions->selectedRow() < 0) return;
  fillReturnList(".[处方号]=" + Quote(Cell(*prescriptions, prescriptions->selectedRow(), "处方号")));
}

void InpatientChargeAuditWindow::loadAccountingReturnList() {
  fillReturnList(".[住院费用核算号]=" + Quote(fieldText("住院费用核算号")));
}

void InpatientChargeAuditWindow::askReturnQuantity() {
  ListView* returns = list("退药框");
  if (!returns) return;
  const int row = returns->selectedRow();
  if (row < 0) return;
  const double preset = TextToNumber(Cell(*returns, row, "数量"));
  const std::optional<double> q =
      Input() ? Input()("退药数量", "请输入要退的医疗药品数量：", preset)
              : AskNumberInBox(window(), "退药数量", "请输入要退的医疗药品数量：", preset);
  if (!q) return;
  const double price = TextToNumber(Cell(*returns, row, "单价"));
  const double lineAmount = TextToNumber(Cell(*returns, row, "总额"));
  if (ExceedsReturnable(*q, lineAmount, price)) {
    const double left = ReturnableQuantity(lineAmount, price);
    ShowMessage(std::string(kQuantityTooLarge) + "（" + ReturnQuantityText(left) + "）！谢谢！");
    return;
  }
  SetCellByCaption(*returns, row, "数量", ReturnQuantityText(*q));
  SetCellByCaption(*returns, row, "金额",
                   FormatFixed(ReturnAmount(*q, lineAmount, price), amountDecimals()));
}

void InpatientChargeAuditWindow::returnItems() {
  ListView* returns = list("退药框");
  if (!returns) return;
  DatabaseRef& db = database();
  const std::string patient = fieldText("住院号");
  if (SelectFieldByKey(db, FormTable(db, kRegistrationForm), "状态", "住院号", patient) !=
      "已处理")
    return ShowMessage(kGateRefused);
  for (int r = 0; r < returns->rowCount(); ++r) {
    if (TextToNumber(Cell(*returns, r, "数量")) <= 1e-07) {
      returns->selectRow(r);
      returns->scrollTo(returns->model()->index(r, 0));
      return ShowMessage(kZeroQuantity);
    }
  }
  if (returns->rowCount() == 0) return;
  if (!PatientStillLookedUp(*this, returnPatient_)) return;

  // Every row of the list is returned in one transaction, each from its own
  // charge line as it was loaded: a line another workstation settled,
  // returned or changed since, or a batch another workstation booked while
  // this return was restocking it, stops the whole return, which then
  // writes nothing and says which item or batch changed.
  std::vector<int> rows;
  std::vector<ReturnItem> items;
  for (int r = 0; r < returns->rowCount(); ++r) {
    const std::string state = Cell(*returns, r, "状态");
    if (state == kPrescriptionUnposted || state == kChargeReturned) continue;
    ReturnItem item;
    item.accountingRowId = returns->rowData(r);
    item.chargeLineId = ParseCount(Cell(*returns, r, "收费ID"));
    item.accountingNumber = Cell(*returns, r, "住院费用核算号");
    item.prescription = Cell(*returns, r, "处方号");
    item.category = Cell(*returns, r, "收费类型");
    item.itemCode = Cell(*returns, r, "收费项目编号");
    item.chargeState = state;
    item.businessNumber = Cell(*returns, r, "业务号");
    item.lineAmount = TextToNumber(Cell(*returns, r, "总额"));
    item.unitPrice = TextToNumber(Cell(*returns, r, "单价"));
    item.quantity = TextToNumber(Cell(*returns, r, "数量"));
    rows.push_back(r);
    items.push_back(std::move(item));
  }
  ShowBusyWindow(component("按钮8"));
  const DateTime now = LocalDateTimeNow();
  const WriteActionResult result = RunWriteAction(db, [&] {
    for (std::size_t k = 0; k < items.size(); ++k) {
      const ReturnItem& item = items[k];
      IssuedBatch batch;
      switch (ReturnChargeItem(db, patient, item, now, &batch)) {
        case ReturnOutcome::Returned:
          continue;
        case ReturnOutcome::Changed:
          RefuseWriteAction(
              ChargeLineChangedText(item.itemCode, Cell(*returns, rows[k], "收费项目名称")));
          return false;
        case ReturnOutcome::StockChanged:
          RefuseWriteAction(StockChangedText(item.itemCode, batch));
          return false;
        case ReturnOutcome::Refused: {
          const double left = ReturnableQuantity(item.lineAmount, item.unitPrice);
          RefuseWriteAction(std::string(kQuantityTooLarge) + "（" + ReturnQuantityText(left) +
                            "）！谢谢！");
          return false;
        }
        case ReturnOutcome::Failed:
          return false;
      }
    }
    return true;
  });
  if (result == WriteActionResult::Committed) {
    for (int r : rows) SetCellByCaption(*returns, r, "状态", kChargeReturned);
    ShowMessage(kReturnDone);
  }
  CloseBusyWindow();
}

void RunChargeAuditWindow() {
  InpatientChargeAuditWindow window;
  RunBusinessWindow(window);
}

}  // namespace vx
