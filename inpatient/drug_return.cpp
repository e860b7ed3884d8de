/*
 * Returns one charge item of an inpatient's prescription. The charge line is lowered by the
 * returned amount and its audit and prescription detail lines are marked returned. A settled
 * charge is paid back into the deposit ledger. A drug goes back into the pharmacy batch it was
 * issued from, with a stock ledger row. Each write is made only while the row still holds what was
 * read (the charge amount, the stock quantity text), so another workstation's change yields
 * Changed or StockChanged instead of a second posting. Each return appends a random mark to the
 * charge line, and HoldsReturnMark tests whether a given mark is among them.
 */
#include "inpatient/drug_return.h"

#include <cmath>
#include <optional>

#include "inpatient/charge_posting.h"
#include "inpatient/deposit_ledger.h"
#include "inpatient/form_names.h"
#include "inpatient/patient_money.h"
#include "inpatient/record_access.h"
#include "platform/datafile/file_key.h"
#include "platform/odbc/odbc_connection.h"
#include "platform/odbc/odbc_result.h"
#include "shared/number_text.h"
#include "shared/sql_operations.h"
#include "shared/sql_text.h"

namespace vx {
namespace {

// Quantities and unit prices within this of zero count as zero.
constexpr double kTolerance = 1e-07;
constexpr const char* kChargeTable = "jcb_sf_zy";

// Identifies one batch's stock row; the stock update, the insert check and the receipt-date stamp
// all use it.
std::string BatchCondition(const std::string& drugCode, const std::string& pharmacy,
                           const std::string& batch) {
  return "[药品编号]=" + Quote(drugCode) + " and [药房]=" + Quote(pharmacy) +
         " and [批号]=" + Quote(batch);
}

// The issued line of a drug on the patient's issue of the prescription: the
// batch, bar code, name, pharmacy and unit it left the pharmacy with.
std::optional<IssuedBatch> FindIssuedLine(DatabaseRef& db, const std::string& patientNumber,
                                          const std::string& prescription,
                                          const std::string& drugCode) {
  // Inside the return's transaction: a read that fails fails it.
  const std::string header = FormTable(db, kPharmacyIssueForm).valueOr("");
  const std::string detail = FormDetailTable(db, kPharmacyIssueForm).valueOr("");
  // Without both tables of the issue form there is no issued line, and ReturnChargeItem then
  // returns without restocking.
  if (header.empty() || detail.empty()) return std::nullopt;
  const std::string issue =
      SelectField(db, header, "发药单编号",
                  "[状态]=" + Quote(kIssuedStatus) + " and [住院号]=" + Quote(patientNumber) +
                      " and [处方号]=" + Quote(prescription))
          .valueOr("");
  // No issue of this prescription to this patient in the issued status.
  if (issue.empty()) return std::nullopt;
  QueryResult rows = RunQuery(db, "select * from " + detail + " where [发药单编号]=" +
                                      Quote(issue) + " and [药品编号]=" + Quote(drugCode) +
                                      " and [状态]='结' order by [药品编号]");
  // A failed read gives nullopt just as no line does.
  if (rows.unreachable() || !rows.ok() || rows.rowCount() == 0) return std::nullopt;
  // The last issued line of the drug decides, as it was read last.
  rows.moveFirst();
  // Each row overwrites the line, so the row read last is the one returned.
  IssuedBatch line;
  while (!rows.atEnd()) {
    line = {rows.text("批号"), rows.text("条形码"), rows.text("药品名称"), rows.text("药房"),
            rows.text("药房单位")};
    rows.moveNext();
  }
  return line;
}

}  // namespace

double PharmacyStock::quantity() const {
  // An empty quantity text counts as stock 0.
  return quantityText.empty() ? 0 : TextToNumber(quantityText);
}

std::optional<PharmacyStock> ReadPharmacyStock(DatabaseRef& db, const std::string& pharmacy,
                                               const std::string& drugCode,
                                               const std::string& batch) {
  QueryResult row = RunQuery(db, std::string("select [数量] from ") + kPharmacyStockTable +
                                     " where " + BatchCondition(drugCode, pharmacy, batch), 1);
  if (row.unreachable() || !row.ok()) return std::nullopt;
  // The batch has no row: stocked stays false and the text empty, which PostPharmacyStock takes as
  // a batch to insert.
  if (row.atEnd()) return PharmacyStock{};
  // The quantity is kept as the text read, so that the later update can compare against exactly
  // that text.
  return PharmacyStock{true, row.text(size_t{0})};
}

double PharmacyStockQuantity(DatabaseRef& db, const std::string& pharmacy,
                             const std::string& drugCode, const std::string& batch) {
  const auto stock = ReadPharmacyStock(db, pharmacy, drugCode, batch);
  // A failed read also gives 0, the same as an empty batch; use ReadPharmacyStock where the two
  // must differ.
  return stock ? stock->quantity() : 0;
}

StockPosting PostPharmacyStock(DatabaseRef& db, const std::string& documentNumber,
                               const std::string& pharmacy, const std::string& drugCode,
                               const std::string& drugName, const std::string& barCode,
                               double quantity, double newStock, const std::string& unit,
                               const std::string& batch, const DateTime& date,
                               const std::string& summary, const PharmacyStock& read) {
  const std::string key = BatchCondition(drugCode, pharmacy, batch);
  // The same text goes into the stock row and into the ledger's balance column.
  const std::string stock = PlainNumberText(newStock);
  if (read.stocked) {
    // Compare-and-swap on the text read: a receipt always changes it, so no
    // row changed means another workstation wrote the batch meanwhile (or
    // took its row away).
    const int written = UpdateOneRecord(
        db, kPharmacyStockTable,
        "[药品名称]=" + Quote(drugName) + ",[数量]=" + Quote(stock) + ",[单位]=" + Quote(unit),
        key + " and [数量]=" + Quote(read.quantityText));
    if (written < 0) return StockPosting::Failed;
    if (written == 0) return StockPosting::Changed;
  } else {
    // The batch had no row when it was read: a row there now, or one another
    // workstation is making (the unique key of the batch makes that insert
    // wait for it and then fail), was made meanwhile.
    QueryResult existing = RunQuery(db, std::string("select [ID] from ") + kPharmacyStockTable +
                                            " where " + key, 1);
    if (existing.unreachable() || !existing.ok()) return StockPosting::Failed;
    if (!existing.atEnd()) return StockPosting::Changed;
    const int made = InsertRecordUnlessKeyTaken(
        db, kPharmacyStockTable,
        "([药品编号],[药品名称],[数量],[药房],[单位],[批号],[条形码]) values (" +
            Quote(drugCode) + "," + Quote(drugName) + "," + Quote(stock) + "," +
            Quote(pharmacy) + "," + Quote(unit) + "," + Quote(batch) + "," + Quote(barCode) +
            ")");
    // A negative result means the batch's key was already taken, so another workstation made the
    // row: Changed. Zero means the insert failed.
    if (made < 0) return StockPosting::Changed;
    if (made == 0) return StockPosting::Failed;
  }
  // Both paths stamp the batch with this receipt's date.
  if (!UpdateRecords(db, kPharmacyStockTable, "[最新入库日期]=" + Quote(DateText(date)), key))
    return StockPosting::Failed;
  // The ledger row records the quantity as received and 0 as issued, with the document number as
  // its serial. Posted only when exactly one row was inserted.
  return InsertRecord(
             db, kStockLedgerTable,
             "([药品编号],[药品名称],[结存数量],[药房],[单位],[入库数量],[出库数量],[流水号],"
             "[流水日期],[流水类型],[摘要],[批号],[条形码]) values (" +
                 Quote(drugCode) + "," + Quote(drugName) + "," + Quote(stock) + "," +
                 Quote(pharmacy) + "," + Quote(unit) + "," + Quote(PlainNumberText(quantity)) +
                 ",'0'," + Quote(documentNumber) + "," + Quote(DateText(date)) + "," +
                 Quote(kStockReceipt) + "," + Quote(summary) + "," + Quote(batch) + "," +
                 Quote(barCode) + ")") == 1
             ? StockPosting::Posted
             : StockPosting::Failed;
}

std::string StockChangedText(const std::string& drugCode, const IssuedBatch& batch) {
  return "您好，" + batch.pharmacy + "药品" + batch.name + "（" + drugCode + "）批号" +
         batch.batch + "的库存已在其他工作站变动，请重新查找病人！谢谢！";
}

// The quantity the line's amount still covers, e.g. 12.50 at 2.50 gives 5. A zero price gives 0
// rather than dividing.
double ReturnableQuantity(double lineAmount, double unitPrice) {
  if (std::fabs(unitPrice) <= kTolerance) return 0;
  return lineAmount / unitPrice;
}

std::string ReturnQuantityText(double quantity) {
  // Rounded to four decimals before formatting, e.g. 0.33333 gives 0.3333.
  return PlainNumberText(std::round(quantity * 1e4) / 1e4);
}

bool ExceedsReturnable(double quantity, double lineAmount, double unitPrice) {
  // A negative quantity is always refused. At a zero price any positive quantity exceeds.
  // Otherwise the comparison is in cents, e.g. 3 at 2.50 is 750 cents against a line of 700, which
  // exceeds.
  if (quantity < -kTolerance) return true;
  if (std::fabs(unitPrice) <= kTolerance) return quantity > kTolerance;
  return AmountInCents(quantity * unitPrice) > AmountInCents(lineAmount);
}

double ReturnAmount(double quantity, double lineAmount, double unitPrice) {
  const double amount = RoundToCents(quantity * unitPrice);
  if (std::fabs(unitPrice) <= kTolerance) return amount;
  const double rest = RoundToCents(RoundToCents(lineAmount) - amount);
  // A rest that would show as quantity 0 could never be returned.
  if (rest > 0 && ReturnQuantityText(ReturnableQuantity(rest, unitPrice)) == "0")
    return RoundToCents(lineAmount);
  return amount;
}

std::string NewReturnMark() {
  // Sixteen random bytes written as 32 lowercase hex characters.
  static constexpr char kHex[] = "0123456789abcdef";
  std::string mark;
  for (const unsigned char byte : datafile::RandomBytes(16)) {
    mark += kHex[byte >> 4];
    mark += kHex[byte & 15];
  }
  return mark;
}

// Marks are separated by single spaces and compared whole, so a mark that merely begins another
// does not match.
bool HoldsReturnMark(std::string_view marks, std::string_view mark) {
  while (!marks.empty()) {
    const size_t space = marks.find(' ');
    if (marks.substr(0, space) == mark) return true;
    if (space == std::string_view::npos) break;
    marks.remove_prefix(space + 1);
  }
  return false;
}

ReturnOutcome ReturnChargeItem(DatabaseRef& db, const std::string& patientNumber,
                               const ReturnItem& item, const std::string& mark, const DateTime& now,
                               IssuedBatch* restocked) {
  // Nothing is written for a zero, negative or over-the-line quantity.
  if (item.quantity <= kTolerance ||
      ExceedsReturnable(item.quantity, item.lineAmount, item.unitPrice))
    return ReturnOutcome::Refused;
  const double amount = ReturnAmount(item.quantity, item.lineAmount, item.unitPrice);
  // The amount left on the charge line after this return, written back below.
  const double remaining = RoundToCents(RoundToCents(item.lineAmount) - amount);

  // The charge line first, and only while it is as it was loaded: the rest
  // follows only when this line changed.
  const std::string lineCondition =
      "[ID]=" + std::to_string(item.chargeLineId) + " and [住院号]=" + Quote(patientNumber) +
      " and [收费类型]=" + Quote(item.category) + " and [收费项目]=" + Quote(item.itemCode) +
      " and [状态]=" + Quote(item.chargeState) + " and [处方号]=" + Quote(item.prescription);
  // The amount is matched as it is stored (a text on some engines, a number
  // on others), after checking that it is still the one loaded.
  QueryResult line = RunQuery(
      db, "select * from " + std::string(kChargeTable) + " where " + lineCondition + ";", 1);
  if (line.unreachable() || !line.ok()) return ReturnOutcome::Failed;
  const std::string stored = line.text("金额");
  // No row means a key field such as the state changed, or the line is gone. A different amount in
  // cents means another return or edit came first.
  if (line.atEnd() || stored.empty() ||
      AmountInCents(TextToNumber(stored)) != AmountInCents(item.lineAmount))
    return ReturnOutcome::Changed;
  // The marks read stay those of the line: the update changes it only while
  // it holds the amount read, which every return of it changes.
  const std::string marks = line.text(kReturnMarkColumn);
  // The remark becomes '退' and this return's mark is appended to the marks read. The stored amount
  // text in the condition makes a concurrent return change nothing here.
  const int lowered = UpdateOneRecord(
      db, kChargeTable,
      "[金额]=" + Quote(FormatAmount(remaining)) + ",[备注]='退',[" + kReturnMarkColumn +
          "]=" + Quote(marks.empty() ? mark : marks + " " + mark),
      lineCondition + " and [金额]=" + Quote(stored));
  if (lowered < 0) return ReturnOutcome::Failed;
  if (lowered == 0) return ReturnOutcome::Changed;

  // The audit detail and the prescription detail must each change exactly one row. When the first
  // does not, the second is not attempted.
  const bool marked =
      UpdateRecords(db, FormDetailTable(db, kChargeAuditForm).valueOr(""), "[状态]='退'",
                    "[ID]=" + std::to_string(item.accountingRowId) + " and [住院费用核算号]=" +
                        Quote(item.accountingNumber) + " and [收费类型]=" +
                        Quote(item.category) + " and [收费项目编号]=" + Quote(item.itemCode) +
                        " and [住院号]=" + Quote(patientNumber) + " and [处方号]=" +
                        Quote(item.prescription)) == 1 &&
      UpdateRecords(db, FormDetailTable(db, kPrescriptionForm).valueOr(""), "[状态]='退'",
                    "[处方号]=" + Quote(item.prescription) + " and [类型]=" +
                        Quote(item.category) + " and [收费项目编号]=" + Quote(item.itemCode)) == 1;
  if (!marked) return ReturnOutcome::Failed;
  // Only a settled charge pays back into the deposit ledger, in cents. The summary carries the
  // accounting number, prescription, category and item.
  if (item.chargeState == kChargeSettled &&
      PostDepositLedger(db, patientNumber, kDepositReceipt, AmountInCents(amount), now,
                        kDrugReturnText + item.accountingNumber + "|" + item.prescription + "|" +
                            item.category + "|" + item.itemCode) != 1)
    return ReturnOutcome::Failed;
  if (item.category == kCategoryDrug) {
    if (const auto issued = FindIssuedLine(db, patientNumber, item.prescription, item.itemCode)) {
      // The batch is reported before the stock is posted, so the caller has it even when the
      // posting then reports StockChanged or Failed.
      if (restocked) *restocked = *issued;
      const auto read = ReadPharmacyStock(db, issued->pharmacy, item.itemCode, issued->batch);
      if (!read) return ReturnOutcome::Failed;
      // The new stock is the quantity read plus the quantity returned, posted under the
      // prescription number as the document number.
      switch (PostPharmacyStock(db, item.prescription, issued->pharmacy, item.itemCode,
                                issued->name, issued->barCode, item.quantity,
                                read->quantity() + item.quantity, issued->unit, issued->batch,
                                now, kDrugReturnSummary, *read)) {
        case StockPosting::Posted: break;
        case StockPosting::Changed: return ReturnOutcome::StockChanged;
        case StockPosting::Failed: return ReturnOutcome::Failed;
      }
    }
  }
  return ReturnOutcome::Returned;
}

}  // namespace vx
