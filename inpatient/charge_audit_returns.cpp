// The returns of the fee-accounting window (退药退费): the return list of a
// prescription or of a stored accounting, the quantity of each row, and the
// return of every listed row in one write action.
#include <QDialog>
#include <set>

#include "inpatient/charge_audit_window.h"
#include "inpatient/charge_checks.h"
#include "inpatient/charge_posting.h"
#include "inpatient/drug_return.h"
#include "inpatient/list_rows.h"
#include "inpatient/patient_lookup.h"
#include "inpatient/patient_money.h"
#include "inpatient/record_access.h"
#include "platform/ui/list_view.h"
#include "shared/busy_window.h"
#include "shared/date_text.h"
#include "shared/list_loader.h"
#include "shared/messages.h"
#include "shared/number_text.h"
#include "shared/outage.h"
#include "shared/qt_message_port.h"
#include "shared/sql_operations.h"
#include "shared/sql_text.h"

namespace vx {
namespace {

constexpr const char* kZeroQuantity =
    "您好，当前退费医疗药品项目列表中存在零数量退费项目，不能继续，谢谢！";
constexpr const char* kQuantityTooLarge = "您好，退药数量不能小于0或超过可退数量";
constexpr const char* kReturnDone = "您好，住院退药退费处理完毕！";

QuantityInput& Input() {
  static QuantityInput input;
  return input;
}

// The return marks of a return's charge lines as they are stored, by ID.
QueryResult ReturnMarks(DatabaseRef& db, const std::vector<ReturnItem>& items) {
  std::string ids;
  for (const ReturnItem& item : items) {
    if (!ids.empty()) ids += ',';
    ids += std::to_string(item.chargeLineId);
  }
  return RunQuery(db, std::string("select [ID],[") + kReturnMarkColumn + "] from " + kChargeLineTable +
                          " where [ID] in (" + ids + ")");
}

}  // namespace

void SetQuantityInput(QuantityInput input) { Input() = std::move(input); }

bool InpatientChargeAuditWindow::fillReturnList(const std::string& restriction) {
  ListView* returns = list("退药框");
  if (!returns) return true;
  DatabaseRef& db = database();
  const Answer<std::string> detail = FormDetailTable(db, kChargeAuditForm);
  const std::string patient = fieldText("住院号");
  if (detail.unreachable()) return false;
  const std::string& d = detail.value();
  if (d.empty()) {
    returns->clearRows();
    noteUntyped("退药框");
    return true;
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
  // A list the database could not be reached for shows what it showed.
  if (FillListFromQuery(db, *returns, sql).unreachable()) return false;
  for (int r = 0; r < returns->rowCount(); ++r) {
    const double left = ReturnableQuantity(TextToNumber(CellByCaption(*returns, r, "总额")),
                                           TextToNumber(CellByCaption(*returns, r, "单价")));
    SetCellByCaption(*returns, r, "数量", ReturnQuantityText(left));
  }
  noteUntyped("退药框");
  returnPatient_ = patient;
  return true;
}

void InpatientChargeAuditWindow::loadPrescriptionReturnList() {
  ListView* prescriptions = list("处方框");
  if (!prescriptions || prescriptions->selectedRow() < 0) return;
  const int row = prescriptions->selectedRow();
  tellOutage(!fillReturnList(".[处方号]=" + Quote(CellByCaption(*prescriptions, row, "处方号"))));
}

void InpatientChargeAuditWindow::loadAccountingReturnList() {
  tellOutage(!fillReturnList(".[住院费用核算号]=" + Quote(fieldText("住院费用核算号"))));
}

void InpatientChargeAuditWindow::askReturnQuantity() {
  ListView* returns = list("退药框");
  if (!returns) return;
  const int row = returns->selectedRow();
  if (row < 0) return;
  const double preset = TextToNumber(CellByCaption(*returns, row, "数量"));
  const std::optional<double> q =
      Input() ? Input()("退药数量", "请输入要退的医疗药品数量：", preset)
              : AskNumberInBox(window(), "退药数量", "请输入要退的医疗药品数量：", preset);
  if (!q) return;
  const double price = TextToNumber(CellByCaption(*returns, row, "单价"));
  const double lineAmount = TextToNumber(CellByCaption(*returns, row, "总额"));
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
  if (!shownDataComplete()) return;
  DatabaseRef& db = database();
  const std::string patient = fieldText("住院号");
  StepReads reads;
  const std::string registrations = reads.take(FormTable(db, kAdmissionRegistrationForm), "");
  const std::string registered =
      reads.take(SelectFieldByKey(db, registrations, "状态", "住院号", patient), "");
  if (reads.unreachable()) return TellDatabaseUnreachable();
  if (registered != kStatusProcessed) return ShowMessage(kRegistrationNotAdmittedText);
  for (int r = 0; r < returns->rowCount(); ++r) {
    if (TextToNumber(CellByCaption(*returns, r, "数量")) <= 1e-07) {
      returns->selectRow(r);
      returns->scrollTo(returns->model()->index(r, 0));
      return ShowMessage(kZeroQuantity);
    }
  }
  if (returns->rowCount() == 0) return;
  // The list belongs to the patient it was loaded for: a 住院号 typed over
  // it since would return the lines to the wrong patient.
  if (patient != returnPatient_) return ShowMessage(kLookedUpPatientChangedText);

  // Every row of the list is returned in one transaction, each from its own
  // charge line as it was loaded: a line another workstation settled,
  // returned or changed since, or a batch another workstation booked while
  // this return was restocking it, stops the whole return, which then
  // writes nothing and says which item or batch changed.
  std::vector<int> rows;
  std::vector<ReturnItem> items;
  for (int r = 0; r < returns->rowCount(); ++r) {
    const std::string state = CellByCaption(*returns, r, "状态");
    if (state == kPrescriptionUnposted || state == kChargeReturned) continue;
    ReturnItem item;
    item.accountingRowId = returns->rowData(r);
    item.chargeLineId = ParseCount(CellByCaption(*returns, r, "收费ID"));
    item.accountingNumber = CellByCaption(*returns, r, "住院费用核算号");
    item.prescription = CellByCaption(*returns, r, "处方号");
    item.category = CellByCaption(*returns, r, "收费类型");
    item.itemCode = CellByCaption(*returns, r, "收费项目编号");
    item.chargeState = state;
    item.businessNumber = CellByCaption(*returns, r, "业务号");
    item.lineAmount = TextToNumber(CellByCaption(*returns, r, "总额"));
    item.unitPrice = TextToNumber(CellByCaption(*returns, r, "单价"));
    item.quantity = TextToNumber(CellByCaption(*returns, r, "数量"));
    rows.push_back(r);
    items.push_back(std::move(item));
  }
  // Every row returned already (or not yet posted): nothing to return, as
  // for an empty list.
  if (items.empty()) return;
  ShowBusyWindow(component("按钮8"));
  const DateTime now = LocalDateTimeNow();
  // The return is looked for as any save: by its own mark, which each of
  // its charge lines keeps among the marks of every return of it (read
  // inside its transaction), whatever returns of the same lines followed.
  const std::string mark = NewReturnMark();
  const StoredCheck returned = [&db, items, mark] {
    const QueryResult lines = ReturnMarks(db, items);
    if (const std::optional<StoredLook> notRead = LookNotRead(lines)) return *notRead;
    std::set<long long> lineIds;
    for (const ReturnItem& item : items) lineIds.insert(item.chargeLineId);
    if (lines.rowCount() != lineIds.size()) return StoredLook::NotStored;
    for (size_t r = 0; r < lines.rowCount(); ++r)
      if (!HoldsReturnMark(lines.row(r)[1].value_or(""), mark)) return StoredLook::NotStored;
    return StoredLook::Stored;
  };
  auto shownReturned = [this, items] {
    // Each returned row by its accounting row, with the quantity returned,
    // whatever was typed or removed since.
    ListView* shown = list("退药框");
    for (int r = 0; shown && r < shown->rowCount(); ++r)
      for (const ReturnItem& item : items)
        if (shown->rowData(r) == item.accountingRowId) {
          SetCellByCaption(*shown, r, "数量", ReturnQuantityText(item.quantity));
          SetCellByCaption(*shown, r, "状态", kChargeReturned);
        }
    noteUntyped("退药框");
    ShowMessage(kReturnDone);
  };
  const WriteActionResult result = RunWriteAction(db, [&] {
    for (std::size_t k = 0; k < items.size(); ++k) {
      const ReturnItem& item = items[k];
      IssuedBatch batch;
      switch (ReturnChargeItem(db, patient, item, mark, now, &batch)) {
        case ReturnOutcome::Returned:
          continue;
        case ReturnOutcome::Changed:
          return WriteStep::Refuse(ChargeLineChangedText(
              item.itemCode, CellByCaption(*returns, rows[k], "收费项目名称")));
        case ReturnOutcome::StockChanged:
          return WriteStep::Refuse(StockChangedText(item.itemCode, batch));
        case ReturnOutcome::Refused:
          return WriteStep::Refuse(
              std::string(kQuantityTooLarge) + "（" +
              ReturnQuantityText(ReturnableQuantity(item.lineAmount, item.unitPrice)) +
              "）！谢谢！");
        case ReturnOutcome::Failed:
          return WriteStep::Fail();
      }
    }
    return WriteStep::Keep();
  }, returned);
  if (result == WriteActionResult::Committed) shownReturned();
  // The rows stay in the list until the return is found stored.
  if (result == WriteActionResult::Unsettled) leaveUnsettled(returned, shownReturned, true);
  CloseBusyWindow();
}

}  // namespace vx
