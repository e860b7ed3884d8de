#pragma once
// Taking back items an inpatient did not use: one accounted item at a time,
// its charge line lowered by the returned amount, the accounting row and the
// prescription lines marked "退", a settled charge refunded to the deposit,
// and a returned drug booked back into the stock of the batch it was issued
// from (shop_num_yf_yp, with a row in the stock ledger jcb_yf_yp).
#include <optional>
#include <string>
#include <string_view>

#include "platform/odbc/database_ref.h"
#include "shared/date_text.h"

namespace vx {

inline constexpr const char* kPharmacyStockTable = "shop_num_yf_yp";
inline constexpr const char* kStockLedgerTable = "jcb_yf_yp";
// StockMovementType: the only movement this system books.
inline constexpr const char* kStockReceipt = "入库";
inline constexpr const char* kDrugReturnSummary = "住院退药";
inline constexpr const char* kIssuedStatus = "已发药";
// The column of a charge line that holds the marks of every return that
// lowered it, space-separated, oldest first (ReturnChargeItem).
inline constexpr const char* kReturnMarkColumn = "退药标记";

// A batch's stock in a pharmacy as read before a receipt is booked into it:
// whether it has a stock row, and that row's 数量 text as stored.
struct PharmacyStock {
  bool stocked = false;
  std::string quantityText;
  // The quantity: 0 without a row or with an empty text.
  double quantity() const;
};

// Reads a batch's stock; nullopt when the read failed.
std::optional<PharmacyStock> ReadPharmacyStock(DatabaseRef& db, const std::string& pharmacy,
                                               const std::string& drugCode,
                                               const std::string& batch);

// The quantity of a batch in a pharmacy; 0 without a row or with an empty text.
double PharmacyStockQuantity(DatabaseRef& db, const std::string& pharmacy,
                             const std::string& drugCode, const std::string& batch);

enum class StockPosting {
  Posted,   // the stock row and the ledger row are written
  Changed,  // the batch's stock is no longer as `read` (another workstation
            // booked it meanwhile): nothing more is written
  Failed,   // a write failed (reported)
};

// Books a receipt of `quantity` into the batch's stock, which becomes
// `newStock` (computed by the caller from `read`), and appends its ledger
// row. The stock row is written only while it still holds the quantity text
// read, and a batch without a stock row gets one only while no other row
// has been made for it, so that two workstations booking the same batch at
// once never write over each other's figure. Stops at the first failed or
// refused write. Runs inside the caller's transaction, which undoes the rest.
StockPosting PostPharmacyStock(DatabaseRef& db, const std::string& documentNumber,
                               const std::string& pharmacy, const std::string& drugCode,
                               const std::string& drugName, const std::string& barCode,
                               double quantity, double newStock, const std::string& unit,
                               const std::string& batch, const DateTime& date,
                               const std::string& summary, const PharmacyStock& read);

// What is left to return of a charge line: its amount over the unit price;
// 0 for a unit price of 0 (nothing can be counted back without a price).
double ReturnableQuantity(double lineAmount, double unitPrice);

// A quantity to return as the return list shows it: at most four decimals,
// no trailing zeros ("3", "1.2", "2.6667").
std::string ReturnQuantityText(double quantity);

// Whether `quantity` is more than may be returned of a charge line of
// `lineAmount` at `unitPrice`: a negative quantity, an amount to return above
// the line's amount (to the cent, so that a rounded quantity shown for what
// is left can be returned whole), or anything at all without a unit price.
bool ExceedsReturnable(double quantity, double lineAmount, double unitPrice);

// One item of the return list as the return reads it.
struct ReturnItem {
  long long accountingRowId = 0;  // the accounting row (item data of the list row)
  long long chargeLineId = 0;     // the charge line (jcb_sf_zy.ID) the row stands for
  std::string accountingNumber;   // 住院费用核算号
  std::string prescription;       // 处方号
  std::string category;           // 收费类型
  std::string itemCode;           // 收费项目编号
  std::string chargeState;        // the charge line's 状态 when loaded ("结" or "清")
  std::string businessNumber;     // the charge line's 业务号
  double lineAmount = 0;          // 总额: the charge line's amount when loaded
  double unitPrice = 0;           // 单价
  double quantity = 0;            // 数量 to return
};

enum class ReturnOutcome {
  Returned,  // every write of the item ran
  Changed,   // the charge line is gone or no longer holds the amount and state
             // it was loaded with (returned or settled meanwhile): nothing written
  StockChanged,  // another workstation booked the drug's batch between the
                 // stock's read and its write: the return must be undone
  Refused,   // the quantity is not above 0 or more than is left: nothing written
  Failed,    // a write failed (reported); the caller's transaction undoes the rest
};

// The batch a returned drug goes back to: the issued line it left the
// pharmacy with.
struct IssuedBatch {
  std::string batch, barCode, name, pharmacy, unit;
};

// A mark no other return has: every charge line one return lowers keeps it
// among its marks, so that a return whose commit went unanswered is found on
// its lines whatever other workstations returned of them since.
std::string NewReturnMark();

// Whether a charge line's marks (kReturnMarkColumn) hold `mark`.
bool HoldsReturnMark(std::string_view marks, std::string_view mark);

// Returns one item of the patient: its own charge line (by ID) is lowered
// first, only while it still holds the loaded amount and state, so one item
// is never returned twice from two lists loaded before either return, and
// adds the return's `mark` (NewReturnMark) to its marks; then
// the accounting row and the prescription lines become "退", a settled ("清")
// charge is refunded to the deposit, and a drug goes back into stock when
// its issue is found (the batch in `restocked`, when given). Amounts are
// rounded to the cent. Runs inside the return's transaction: an item that is
// not Returned stops the whole return.
ReturnOutcome ReturnChargeItem(DatabaseRef& db, const std::string& patientNumber,
                               const ReturnItem& item, const std::string& mark, const DateTime& now,
                               IssuedBatch* restocked = nullptr);

// Says that the stock of a drug's batch changed on another workstation
// while it was being returned into it.
std::string StockChangedText(const std::string& drugCode, const IssuedBatch& batch);

// The amount a return of `quantity` takes off a charge line of `lineAmount`:
// quantity × unit price, to the cent. The last return of a line takes what
// is left of its amount: when quantity × price would leave a rest too small
// to show as a quantity (1000.00 at 333.33 returned 3 at a time would leave
// 0.01, quantity 0), that rest goes with it.
double ReturnAmount(double quantity, double lineAmount, double unitPrice);

}  // namespace vx
