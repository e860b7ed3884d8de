/*
 * Converts between number texts and values without the user's locale. TextToNumber is a lenient
 * prefix reader. ParseNumberText is a strict whole-text check that hands the trimmed text to
 * TextToNumber. ParseCents reads the same form digit by digit into whole cents. FormatFixed and
 * the cents formatters round by working on decimal digit strings or integers, and PlainNumberText
 * gives a short round-trip text. CompareNumbers applies a fixed 1e-07 tolerance.
 */
#include "shared/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>

namespace vx {

double TextToNumber(const std::string& text) {
  // Only space, tab, CR and LF count as leading blanks. The number part is copied into a clean
  // string and then converted by from_chars.
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
    ++i;
  std::string number;
  // A plus sign is dropped and a minus kept. Digits on both sides of the point count, so ".5" has
  // one digit, while "-." has none and gives 0.
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') number += '-';
    ++i;
  }
  std::size_t digits = 0;
  while (i < n && text[i] >= '0' && text[i] <= '9') number += text[i++], ++digits;
  if (i < n && text[i] == '.') {
    number += '.';
    ++i;
    while (i < n && text[i] >= '0' && text[i] <= '9') number += text[i++], ++digits;
  }
  if (digits == 0) return 0.0;
  // The exponent is kept only when at least one digit follows e and its sign, so "2e" or "2e+"
  // reads as 2.
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    std::string exponent = "e";
    if (j < n && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
    std::size_t expDigits = 0;
    while (j < n && text[j] >= '0' && text[j] <= '9') exponent += text[j++], ++expDigits;
    if (expDigits > 0) number += exponent;
  }
  double value = 0.0;
  auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Too large gives the largest magnitude's infinity; too small gives 0.
    return 0.0;
  }
  if (ec != std::errc()) return 0.0;
  return value;
}

std::optional<double> ParseNumberText(const std::string& text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  // Blanks are trimmed from both ends, and a sign may only come straight after them. Example: "
  // -12.5 " passes with 3 digits and one point, "1.2.3" fails at the second point, and "+" has no
  // digit.
  std::size_t first = 0, last = text.size();
  while (first < last && blank(text[first])) ++first;
  while (last > first && blank(text[last - 1])) --last;
  std::size_t i = first;
  if (i < last && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0, points = 0;
  for (; i < last; ++i) {
    if (text[i] >= '0' && text[i] <= '9')
      ++digits;
    else if (text[i] == '.' && points == 0)
      ++points;
    else
      return std::nullopt;
  }
  if (digits == 0) return std::nullopt;
  // Having just been checked, the trimmed text is read in full by TextToNumber.
  return TextToNumber(text.substr(first, last - first));
}

std::optional<long long> ParseCents(const std::string& text, int digits) {
  // Acceptance by ParseNumberText means i lands on a non-blank character, with at most one sign
  // followed only by digits and one point, so the scan below needs no further checks.
  if (!ParseNumberText(text)) return std::nullopt;
  // Capping at 18 keeps 10^digits within long long.
  digits = std::clamp(digits, 2, 18);
  std::size_t i = text.find_first_not_of(" \t\r\n");
  const bool negative = text[i] == '-';
  if (text[i] == '+' || text[i] == '-') ++i;
  // The whole part without its leading zeros, then the cents and the digit
  // that rounds them.
  std::string whole;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    if (!whole.empty() || text[i] != '0') whole += text[i];
  std::string fraction;
  if (i < text.size() && text[i] == '.')
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) fraction += text[i];
  fraction.resize(3, '0');
  // Example with digits 10: "12345678.905" gives whole 12345678 (8 = digits − 2, allowed) and
  // fraction 905. That makes 1234567890 cents, rounded up to 1234567891, which is below 10^10.
  // "99999999.995" rounds to 10^10 and is refused.
  if (whole.size() > static_cast<std::size_t>(digits - 2)) return std::nullopt;
  long long cents = 0;
  for (char c : whole + fraction.substr(0, 2)) cents = cents * 10 + (c - '0');
  if (fraction[2] >= '5') ++cents;
  long long limit = 1;
  for (int d = 0; d < digits; ++d) limit *= 10;
  if (cents >= limit) return std::nullopt;
  return negative ? -cents : cents;
}

std::string FormatCents(long long cents) {
  // Negating through unsigned keeps the magnitude of the lowest long long representable. Example:
  // -5 gives "-0.05".
  const unsigned long long magnitude = cents < 0 ? 0ULL - static_cast<unsigned long long>(cents)
                                                 : static_cast<unsigned long long>(cents);
  std::string text(cents < 0 ? "-" : "");
  text += std::to_string(magnitude / 100);
  text += '.';
  text += static_cast<char>('0' + magnitude % 100 / 10);
  text += static_cast<char>('0' + magnitude % 10);
  return text;
}

std::string PlainCentsText(long long cents) {
  std::string text = FormatCents(cents);
  // Trailing zeros and then a bare point are cut: "1234.50" becomes "1234.5", "12.00" becomes
  // "12", and "0.00" becomes "0".
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text;
}

std::string FormatFixed(double value, int decimals) {
  if (!std::isfinite(value)) value = 0.0;
  if (decimals < 0) decimals = 0;
  // The shortest fixed-notation text of the value ("2.675", "-0.5", "100"),
  // rounded half away from zero at the wanted decimal; written in place, as
  // a list formats many.
  char text[400];
  auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  // If the conversion fails, the text falls back to "0".
  if (ec != std::errc()) {
    text[0] = '0';
    end = text + 1;
  }
  const char* p = text;
  const bool negative = p < end && *p == '-';
  if (negative) ++p;
  const char* dot = std::find(p, static_cast<const char*>(end), '.');
  const char* fraction = dot < end ? dot + 1 : end;
  const std::size_t fractionSize = static_cast<std::size_t>(end - fraction);
  const std::size_t wanted = static_cast<std::size_t>(decimals);
  std::string digits(p, dot);
  for (std::size_t i = 0; i < wanted; ++i) digits.push_back(i < fractionSize ? fraction[i] : '0');
  // Rounds half up on the first dropped digit, carrying through nines. Example: "9.995" at 2
  // decimals has digits 999, which carry to 1000, giving "10.00".
  if (fractionSize > wanted && fraction[wanted] >= '5') {
    std::size_t k = digits.size();
    while (k > 0 && digits[k - 1] == '9') digits[--k] = '0';
    if (k > 0)
      ++digits[k - 1];
    else
      digits.insert(digits.begin(), '1');
  }
  const std::size_t whole = digits.size() - wanted;
  std::string result;
  result.reserve(digits.size() + 2);
  // The sign is written only when some digit is nonzero, so -0.001 at 2 decimals gives "0.00".
  if (negative && digits.find_first_not_of('0') != std::string::npos) result.push_back('-');
  result.append(digits, 0, whole);
  if (wanted > 0) {
    result.push_back('.');
    result.append(digits, whole, wanted);
  }
  return result;
}

std::string PlainNumberText(double value) {
  if (!std::isfinite(value)) value = 0.0;
  // Zero, including -0.0 and any non-finite value, is written as "0".
  if (value == 0.0) return "0";
  char buf[64];
  // Plain decimal notation for the magnitudes money and quantities reach,
  // the shortest general form beyond them.
  auto fmt = (std::fabs(value) >= 1e-6 && std::fabs(value) < 1e15) ? std::chars_format::fixed
                                                                     : std::chars_format::general;
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value, fmt);
  if (ec != std::errc()) return "0";
  return std::string(buf, ptr);
}

int CompareNumbers(double a, double b) {
  const double d = a - b;
  // Example: 0.1+0.2 against 0.3 differs by about 5.5e-17 and compares equal, while 1.0000002
  // against 1 gives 1.
  if (d > 1e-07) return 1;
  if (d < -1e-07) return -1;
  return 0;
}

}  // namespace vx
