#pragma once
// The inpatient charge lines (jcb_sf_zy) and the states an item passes
// through: posted on a posting document, accounted into a charge line,
// settled. Each step moves a line only from the state before it, so running a
// step twice changes nothing the second time.
#include <string>
#include <vector>

#include "platform/odbc/database_ref.h"

namespace vx {

class ListView;

// ChargeLineStatus: the 状态 of charge lines and of the posting lines that
// feed them.
inline constexpr const char* kChargePosted = "记";
inline constexpr const char* kChargeAccounted = "结";
inline constexpr const char* kChargeSettled = "清";
inline constexpr const char* kChargeReturned = "退";
// PrescriptionLineStatus: an e-prescription item not yet posted.
inline constexpr const char* kPrescriptionUnposted = "未";
// ChargeCategory (收费类型; 类型 of prescription lines).
inline constexpr const char* kCategoryDrug = "药品";
inline constexpr const char* kCategoryTreatment = "医疗";
// ChargeBusiness (业务): the writer of a charge line.
inline constexpr const char* kBusinessAccounting = "住院";
inline constexpr const char* kBusinessSettlement = "住院费用结帐";

// The values a writer gives a charge line (备注 is never written here).
struct ChargeLineValues {
  std::string patientNumber;  // 住院号
  std::string business;       // 业务
  std::string businessNumber; // 业务号
  std::string category;       // 收费类型
  std::string item;           // 收费项目
  std::string date;           // 收费日期
  std::string time;           // 收费时间
  std::string amount;         // 金额
  std::string terminal;       // 机台
  std::string account;        // 帐号
  std::string itemName;       // 收费项目名称
  std::string prescription;   // 处方号
  std::string state;          // 状态
};

// Appends one charge line: 1 written, 0 failed (logged and shown).
int InsertChargeLine(DatabaseRef& db, const ChargeLineValues& line);

// Rewrites every column but ID, 住院号 and 备注 of the line `id` of the
// patient and category, only while the line is in `fromState` and still
// holds the amount `line.amount` (to the cent: the amount its list showed):
// 1 when one line changed, 0 when none did (not found, moved on or changed
// meanwhile, or failed). A line that is not found is not created.
int UpdateChargeLine(DatabaseRef& db, const ChargeLineValues& line, long long id,
                     const std::string& fromState);

// One row of a charge list: the cells the writer reads and the row's item
// data (the charge line's ID when settling).
struct ChargeListRow {
  std::string category;      // 收费类型
  std::string item;          // 收费项目编号 or 收费项目
  std::string amount;        // 金额
  std::string itemName;      // 收费项目名称
  std::string prescription;  // 处方号
  long long id = 0;
};

struct ChargePostingResult {
  std::vector<bool> rowWritten;  // per list row: the line was written or changed
  int written = 0;               // how many were
  double amount = 0;             // Σ 金额 of those rows, to the cent
};

// Writes the rows in list order with the server's date and time (taken once),
// the user's terminal and login: state "清" settles the "结" line each row
// names (business and number of the settlement); any other state inserts one
// new line per row: the accounting passes only the rows whose posting line
// AccountPostingLine moved. A failed row does not stop the next one.
ChargePostingResult PostChargeLines(DatabaseRef& db, const std::vector<ChargeListRow>& rows,
                                    const std::string& business,
                                    const std::string& businessNumber,
                                    const std::string& patientNumber,
                                    const std::string& lineState);

// The rows of a charge list, read by column caption from the true values of
// the cells: "收费类型", the item column ("收费项目编号" for switch 0, else
// "收费项目"), "金额", "收费项目名称", "处方号"; a missing column reads "".
std::vector<ChargeListRow> ChargeRowsFromList(const ListView& list, int itemColumnSwitch);

ChargePostingResult PostChargeLines(DatabaseRef& db, const ListView& list,
                                    const std::string& business,
                                    const std::string& businessNumber,
                                    const std::string& patientNumber,
                                    const std::string& lineState, int itemColumnSwitch);

// The refusal of an action whose charge line (or posting line) another
// workstation changed after the list was loaded: it names the item and asks
// for the patient to be looked up again.
std::string ChargeLineChangedText(const std::string& itemCode, const std::string& itemName);

// The posting form of a category ("住院发药记帐" for drugs, "住院治疗记帐" for
// treatments) and its number column; empty for any other category.
std::string PostingFormOfCategory(const std::string& category);
std::string PostingNumberColumn(const std::string& postingForm);

// Accounts one posting line: the line `postingLineId` with that item code, on
// a posting document of the patient, goes from "记" to "结". 1 when it moved,
// 0 when it was not "记" (already accounted, returned, another patient's) or
// the write failed; only a moved line may be written as a charge line.
int AccountPostingLine(DatabaseRef& db, const std::string& category,
                       const std::string& patientNumber, const std::string& itemCode,
                       long long postingLineId);

}  // namespace vx
