#pragma once
// The rules of the paged list loader that need no database and no widget:
// the default order, the trailing paging clause, the quantity decimals and the
// formatting of a cell by its column title.
#include <optional>
#include <string>

namespace vx {

// Appends " order by [ID]" when the statement holds neither " order by " nor
// " limit " (ASCII letters compared without regard to case), so that lists
// come in a stable order unless the caller chose one.
std::string WithDefaultOrder(const std::string& sql);

// A trailing paging clause split off a statement.
struct PagingClause {
  std::string statement;  // the text that runs (the whole statement when nothing was split)
  bool present = false;   // a well-formed clause followed the last " limit "
  long long rowCount = 0;  // N: rows to show, 0 for no limit
  long long offset = 0;    // M: rows to skip
};

// Splits at the last lower-case " limit " (as a left-to-right split would find
// it). Only a well-formed clause is split off: digits, optionally followed by
// ",digits" (offset first, as in "limit 20,10") or by " offset digits", with
// blanks around. Anything else leaves the statement unchanged, so a " limit "
// inside a literal or a clause the client cannot emulate reaches the database
// as written.
PagingClause SplitPagingClause(const std::string& sql);

// The quantity decimals from the stored setting: empty or missing gives 0;
// otherwise the number cut to a whole number, and 4 when that lies below 0 or
// above 5.
int QuantityDecimals(const std::optional<std::string>& setting);

// The text a data column shows for `value`, by the column's title:
//   empty value in a right-aligned column -> "0";
//   "金额", "成本单价", "单价/kg", and titles with "报价" (but not 报价单,
//   报价日期, 报价利润, 报价规则, 报价更新) -> two decimals;
//   "配方量", "投料量" -> `quantityDecimals` decimals;
//   titles ending in "日" or "日期" with a value beginning with 1 or 2 -> the date text
//   without leading zeros, empty for the placeholder dates 1899-1-1 and
//   1900-1-1 and for a text that is no date.
std::string FormatListCell(const std::string& title, const std::string& value,
                           bool rightAligned, int quantityDecimals);

// The same, with what the title decides worked out once per column.
struct ListCellRule {
  bool rightAligned = false;
  bool amount = false;    // two decimals
  bool quantity = false;  // the quantity decimals
  bool date = false;      // a date text
  // True when no text of the column is changed by formatting.
  bool leavesTextAsItIs() const { return !rightAligned && !amount && !quantity && !date; }
};
ListCellRule ListCellRuleFor(const std::string& title, bool rightAligned);
std::string FormatListCell(const ListCellRule& rule, std::string value, int quantityDecimals);
// The same on the cell's text where it stands.
void FormatListCellInPlace(const ListCellRule& rule, std::string& text, int quantityDecimals);

}  // namespace vx
