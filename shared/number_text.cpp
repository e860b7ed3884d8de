#include "shared/number_text.h"

#include <charconv>
#include <cmath>
#include <cstddef>

namespace vx {

double TextToNumber(const std::string& text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
    ++i;
  std::string number;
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
  return TextToNumber(text.substr(first, last - first));
}

namespace {

// Shortest fixed-notation text of a finite value, e.g. "2.675", "-0.5", "100".
std::string ShortestFixed(double value) {
  char buf[400];
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  if (ec != std::errc()) return "0";
  return std::string(buf, ptr);
}

}  // namespace

std::string FormatFixed(double value, int decimals) {
  if (!std::isfinite(value)) value = 0.0;
  if (decimals < 0) decimals = 0;
  std::string text = ShortestFixed(value);
  bool negative = false;
  if (!text.empty() && text[0] == '-') {
    negative = true;
    text.erase(0, 1);
  }
  std::string whole = text, fraction;
  if (auto dot = text.find('.'); dot != std::string::npos) {
    whole = text.substr(0, dot);
    fraction = text.substr(dot + 1);
  }
  bool roundUp = fraction.size() > static_cast<std::size_t>(decimals) &&
                 fraction[static_cast<std::size_t>(decimals)] >= '5';
  fraction.resize(static_cast<std::size_t>(decimals), '0');
  std::string digits = whole + fraction;
  if (roundUp) {
    int k = static_cast<int>(digits.size()) - 1;
    while (k >= 0 && digits[static_cast<std::size_t>(k)] == '9') digits[static_cast<std::size_t>(k--)] = '0';
    if (k >= 0)
      ++digits[static_cast<std::size_t>(k)];
    else
      digits.insert(digits.begin(), '1');
  }
  std::string result = digits.substr(0, digits.size() - static_cast<std::size_t>(decimals));
  if (decimals > 0) result += "." + digits.substr(digits.size() - static_cast<std::size_t>(decimals));
  if (negative && result.find_first_not_of("0.") != std::string::npos) result.insert(0, "-");
  return result;
}

std::string PlainNumberText(double value) {
  if (!std::isfinite(value)) value = 0.0;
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
  if (d > 1e-07) return 1;
  if (d < -1e-07) return -1;
  return 0;
}

}  // namespace vx
