#include "shared/list_rules.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <string_view>
#include <vector>

#include "shared/date_text.h"
#include "shared/number_text.h"

namespace vx {

namespace {

std::string AsciiLower(const std::string& text) {
  std::string lower = text;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Whole non-negative number of a digit run; a run too long for the type
// saturates (no page is that large).
long long DigitsValue(const std::string& digits) {
  long long value = 0;
  for (char c : digits) {
    if (value > (LLONG_MAX - 9) / 10) return LLONG_MAX;
    value = value * 10 + (c - '0');
  }
  return value;
}

class ClauseReader {
 public:
  explicit ClauseReader(const std::string& text) : s_(text) {}
  bool atEnd() const { return i_ >= s_.size(); }
  std::size_t skipBlanks() {
    std::size_t start = i_;
    while (i_ < s_.size() && IsBlank(s_[i_])) ++i_;
    return i_ - start;
  }
  std::optional<long long> digits() {
    std::size_t start = i_;
    while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
    if (i_ == start) return std::nullopt;
    return DigitsValue(s_.substr(start, i_ - start));
  }
  bool take(const std::string& word) {
    if (s_.compare(i_, word.size(), word) != 0) return false;
    i_ += word.size();
    return true;
  }

 private:
  const std::string& s_;
  std::size_t i_ = 0;
};

// The clause after " limit ": "N", "M,N" or "N offset M".
bool ReadPagingClause(const std::string& text, long long& rowCount, long long& offset) {
  ClauseReader r(text);
  r.skipBlanks();
  auto first = r.digits();
  if (!first) return false;
  const std::size_t blanks = r.skipBlanks();
  if (r.atEnd()) {
    rowCount = *first;
    offset = 0;
    return true;
  }
  if (r.take(",")) {
    r.skipBlanks();
    auto second = r.digits();
    if (!second) return false;
    r.skipBlanks();
    if (!r.atEnd()) return false;
    offset = *first;
    rowCount = *second;
    return true;
  }
  if (blanks == 0 || !r.take("offset") || r.skipBlanks() == 0) return false;
  auto second = r.digits();
  if (!second) return false;
  r.skipBlanks();
  if (!r.atEnd()) return false;
  rowCount = *first;
  offset = *second;
  return true;
}

bool TitleIsOneOf(const std::string& title, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (title == name) return true;
  return false;
}

bool Contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::string WithDefaultOrder(const std::string& sql) {
  const std::string lower = AsciiLower(sql);
  if (lower.find(" order by ") == std::string::npos && lower.find(" limit ") == std::string::npos)
    return sql + " order by [ID]";
  return sql;
}

PagingClause SplitPagingClause(const std::string& sql) {
  PagingClause clause;
  clause.statement = sql;
  static const std::string kLimit = " limit ";
  // The last separator a left-to-right split finds (separators do not overlap).
  std::size_t last = std::string::npos;
  for (std::size_t at = sql.find(kLimit); at != std::string::npos;
       at = sql.find(kLimit, at + kLimit.size()))
    last = at;
  if (last == std::string::npos) return clause;
  long long rowCount = 0, offset = 0;
  if (!ReadPagingClause(sql.substr(last + kLimit.size()), rowCount, offset)) return clause;
  clause.statement = sql.substr(0, last);
  clause.present = true;
  clause.rowCount = rowCount;
  clause.offset = offset;
  return clause;
}

int QuantityDecimals(const std::optional<std::string>& setting) {
  if (!setting || setting->empty()) return 0;
  const double whole = std::trunc(TextToNumber(*setting));
  if (whole < 0 || whole > 5) return 4;
  return static_cast<int>(whole);
}

ListCellRule ListCellRuleFor(const std::string& title, bool rightAligned) {
  ListCellRule rule;
  rule.rightAligned = rightAligned;
  const bool price = Contains(title, "报价") && !Contains(title, "报价单") &&
                     !Contains(title, "报价日期") && !Contains(title, "报价利润") &&
                     !Contains(title, "报价规则") && !Contains(title, "报价更新");
  rule.amount = TitleIsOneOf(title, {"金额", "成本单价", "单价/kg"}) || price;
  rule.quantity = TitleIsOneOf(title, {"配方量", "投料量"});
  // Date columns are titled "…日" or "…日期" (收费日期, 收取日期).
  rule.date = EndsWith(title, "日") || EndsWith(title, "日期");
  return rule;
}

namespace {

// Makes `text` what FormatAmount gives for it, without reading it as a
// number, when it is a plain number already written with at most two
// decimals: an optional minus, a whole part without leading zeros of at most
// 13 digits (a double holds such a number's 15 digits exactly), then nothing
// or a point and one or two digits; the decimals are filled up to two. A
// negative zero is left alone (its amount is "0.00"). The servers give
// amount columns in this form. False when `text` is left as it was.
bool FillAmountText(std::string& text) {
  std::size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
  const std::size_t whole = i;
  bool nonZero = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) nonZero = nonZero || text[i] != '0';
  const std::size_t digits = i - whole;
  if (digits == 0 || digits > 13 || (digits > 1 && text[whole] == '0')) return false;
  std::size_t decimals = 0;
  if (i < text.size()) {
    if (text[i] != '.') return false;
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++decimals)
      nonZero = nonZero || text[i] != '0';
    if (i != text.size() || decimals == 0 || decimals > 2) return false;
  }
  if (whole == 1 && !nonZero) return false;
  if (decimals == 0) text += '.';
  text.append(2 - decimals, '0');
  return true;
}

// True when `text` is a date written year-month-day without leading zeros
// that names a day of the calendar: its date text is the text itself.
bool IsPlainDateText(const std::string& text) {
  int parts[3] = {0, 0, 0};
  std::size_t i = 0;
  for (int part = 0; part < 3; ++part) {
    if (part > 0 && (i >= text.size() || text[i++] != '-')) return false;
    const std::size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') parts[part] = parts[part] * 10 + (text[i++] - '0');
    const std::size_t width = i - start;
    if (width == 0 || width > (part == 0 ? 4u : 2u) || text[start] == '0') return false;
  }
  return i == text.size() && IsValidDate(parts[0], parts[1], parts[2]);
}

}  // namespace

void FormatListCellInPlace(const ListCellRule& rule, std::string& text, int quantityDecimals) {
  if (text.empty() && rule.rightAligned) text = "0";
  if (rule.amount && !FillAmountText(text)) text = FormatAmount(TextToNumber(text));
  if (rule.quantity) text = FormatFixed(TextToNumber(text), quantityDecimals);
  if (rule.date && !text.empty() && (text[0] == '1' || text[0] == '2')) {
    if (!IsPlainDateText(text)) {
      auto date = ParseDateText(text);
      text = date ? DateText(*date, 0) : "100-1-1";
    }
    using namespace std::string_view_literals;
    const std::string_view shown = text;
    if (shown == "1899-1-1"sv || shown == "1900-1-1"sv || shown == "100-1-1"sv) text.clear();
  }
}

std::string FormatListCell(const ListCellRule& rule, std::string text, int quantityDecimals) {
  FormatListCellInPlace(rule, text, quantityDecimals);
  return text;
}

std::string FormatListCell(const std::string& title, const std::string& value, bool rightAligned,
                           int quantityDecimals) {
  return FormatListCell(ListCellRuleFor(title, rightAligned), value, quantityDecimals);
}

}  // namespace vx
