#include "inpatient/charge_posting.h"

#include "inpatient/patient_money.h"
#include "inpatient/record_access.h"
#include "platform/odbc/odbc_connection.h"
#include "platform/odbc/odbc_result.h"
#include "platform/ui/list_view.h"
#include "shared/date_text.h"
#include "shared/local_files.h"
#include "shared/number_text.h"
#include "shared/sql_operations.h"
#include "shared/sql_text.h"

namespace vx {

int InsertChargeLine(DatabaseRef& db, const ChargeLineValues& l) {
  const std::string values =
      "([住院号],[业务],[业务号],[机台],[帐号],[收费类型],[收费项目],[收费日期],[收费时间],"
      "[金额],[状态],[收费项目名称],[处方号]) values (" +
      Quote(l.patientNumber) + "," + Quote(l.business) + "," + Quote(l.businessNumber) + "," +
      Quote(l.terminal) + "," + Quote(l.account) + "," + Quote(l.category) + "," +
      Quote(l.item) + "," + Quote(l.date) + "," + Quote(l.time) + "," + Quote(l.amount) + "," +
      Quote(l.state) + "," + Quote(l.itemName) + "," + Quote(l.prescription) + ")";
  return InsertRecord(db, kChargeLineTable, values);
}

int UpdateChargeLine(DatabaseRef& db, const ChargeLineValues& l, long long id,
                     const std::string& fromState) {
  const std::string assignments =
      "[业务]=" + Quote(l.business) + ",[业务号]=" + Quote(l.businessNumber) +
      ",[机台]=" + Quote(l.terminal) + ",[帐号]=" + Quote(l.account) +
      ",[收费类型]=" + Quote(l.category) + ",[收费项目]=" + Quote(l.item) +
      ",[收费日期]=" + Quote(l.date) + ",[收费时间]=" + Quote(l.time) +
      ",[金额]=" + Quote(l.amount) + ",[状态]=" + Quote(l.state) +
      ",[收费项目名称]=" + Quote(l.itemName) + ",[处方号]=" + Quote(l.prescription);
  // The state condition makes the move happen at most once: a line settled
  // already (or by another workstation meanwhile) is left as it is. So is a
  // line whose amount a return lowered since the list was loaded: the amount
  // is matched as it is stored (a text on some engines, a number on others)
  // after checking that it is still the one shown.
  const std::string condition = PatientCondition(l.patientNumber) +
                                " and [收费类型]=" + Quote(l.category) +
                                " and [ID]=" + std::to_string(id) +
                                " and [状态]=" + Quote(fromState);
  QueryResult stored = RunQuery(
      db, "select * from " + std::string(kChargeLineTable) + " where " + condition + ";", 1);
  if (stored.unreachable() || !stored.ok() || stored.atEnd()) return 0;
  const std::string amount = stored.text("金额");
  if (AmountInCents(TextToNumber(amount)) != AmountInCents(TextToNumber(l.amount))) return 0;
  return UpdateOneRecord(db, kChargeLineTable, assignments,
                         condition + " and [金额]=" + Quote(amount)) == 1
             ? 1
             : 0;
}

ChargePostingResult PostChargeLines(DatabaseRef& db, const std::vector<ChargeListRow>& rows,
                                    const std::string& business,
                                    const std::string& businessNumber,
                                    const std::string& patientNumber,
                                    const std::string& lineState) {
  ChargePostingResult result;
  if (rows.empty()) return result;
  // One time stamp for every row: the lines of one document carry the same
  // date and time. Inside the save's transaction, where a read that fails
  // fails it.
  const DateTime now = ServerDateTime(db).valueOr(std::nullopt).value_or(LocalDateTimeNow());
  ChargeLineValues line;
  line.patientNumber = patientNumber;
  line.business = business;
  line.businessNumber = businessNumber;
  line.date = DateText(now, 0);
  line.time = TimeText(now, 1);
  line.terminal = TerminalNumberOfUser(db).valueOr("");
  line.account = ReadUserInfoFile();
  line.state = lineState;

  long long cents = 0;
  for (const ChargeListRow& row : rows) {
    line.category = row.category;
    line.item = row.item;
    line.amount = row.amount;
    line.itemName = row.itemName;
    line.prescription = row.prescription;
    const bool written = lineState == kChargeSettled
                             ? UpdateChargeLine(db, line, row.id, kChargeAccounted) == 1
                             : InsertChargeLine(db, line) == 1;
    result.rowWritten.push_back(written);
    if (written) {
      ++result.written;
      cents += AmountInCents(TextToNumber(row.amount));
    }
  }
  result.amount = static_cast<double>(cents) / 100.0;
  return result;
}

std::vector<ChargeListRow> ChargeRowsFromList(const ListView& list, int itemColumnSwitch) {
  const int category = list.columnByTitle("收费类型");
  const int item = list.columnByTitle(itemColumnSwitch == 0 ? "收费项目编号" : "收费项目");
  const int amount = list.columnByTitle("金额");
  const int name = list.columnByTitle("收费项目名称");
  const int prescription = list.columnByTitle("处方号");
  // True values: a column hidden from this user still holds what is written.
  auto cell = [&](int row, int column) {
    return column < 0 ? std::string() : list.trueValue(row, column);
  };
  std::vector<ChargeListRow> rows;
  for (int r = 0; r < list.rowCount(); ++r)
    rows.push_back({cell(r, category), cell(r, item), cell(r, amount), cell(r, name),
                    cell(r, prescription), list.rowData(r)});
  return rows;
}

ChargePostingResult PostChargeLines(DatabaseRef& db, const ListView& list,
                                    const std::string& business,
                                    const std::string& businessNumber,
                                    const std::string& patientNumber,
                                    const std::string& lineState, int itemColumnSwitch) {
  return PostChargeLines(db, ChargeRowsFromList(list, itemColumnSwitch), business,
                         businessNumber, patientNumber, lineState);
}

std::string ChargeLineChangedText(const std::string& itemCode, const std::string& itemName) {
  const std::string item = itemName.empty() ? itemCode : itemName + "（" + itemCode + "）";
  return "您好，收费项目" + item + "已在其他工作站变动，请重新查找病人！谢谢！";
}

std::string PostingFormOfCategory(const std::string& category) {
  if (category == kCategoryTreatment) return "住院治疗记帐";
  if (category == kCategoryDrug) return "住院发药记帐";
  return "";
}

std::string PostingNumberColumn(const std::string& postingForm) {
  return postingForm.empty() ? "" : postingForm + "号";
}

int AccountPostingLine(DatabaseRef& db, const std::string& category,
                       const std::string& patientNumber, const std::string& itemCode,
                       long long postingLineId) {
  const std::string form = PostingFormOfCategory(category);
  if (form.empty()) return 0;
  const std::string k = PostingNumberColumn(form);
  // Inside the accounting's transaction: a read that fails fails it.
  const std::string t = FormTable(db, form).valueOr("");
  const std::string d = FormDetailTable(db, form).valueOr("");
  if (!IsSafeIdentifier(t) || !IsSafeIdentifier(d)) return 0;
  const std::string id = std::to_string(postingLineId);
  // The posting document of that line, found only while the line is still
  // posted and belongs to a posting document of this patient.
  const std::string number = SelectRowsWhere(
      db, d, t + "," + d, k,
      t + ".[住院号]=" + Quote(patientNumber) + " and " + t + ".[" + k + "]=" + d + ".[" + k +
          "] and " + d + ".[收费项目编号]=" + Quote(itemCode) + " and " + d +
          ".[状态]='记' and " + d + ".[ID]=" + id).valueOr("");
  if (number.empty()) return 0;
  if (!UpdateRecords(db, d, "[状态]='结'",
                     "[" + k + "]=" + Quote(number) + " and [收费项目编号]=" + Quote(itemCode) +
                         " and [ID]=" + id + " and [状态]='记'"))
    return 0;
  return LastAffectedRows(db) == 1 ? 1 : 0;
}

}  // namespace vx
