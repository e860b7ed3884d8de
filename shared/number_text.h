#pragma once
// Numbers as the database and the windows keep them: texts.
#include <optional>
#include <string>

namespace vx {

// Leading blanks skipped, then the longest decimal number at the start
// ("12.5kg" gives 12.5, "-.5" gives -0.5, "1e3" gives 1000); a text without one
// gives 0. Always the C locale, whatever the user's settings.
double TextToNumber(const std::string& text);

// The value of a text that is a decimal number and nothing else: blanks
// around it, an optional sign, digits with at most one decimal point (at
// least one digit). No exponent, no thousands separator, nothing after it;
// such a text, and the empty one, gives nullopt. For amounts a user types
// that are stored or posted.
std::optional<double> ParseNumberText(const std::string& text);

// Amounts that are stored or posted, exactly, in whole cents (no double on
// the way): a text of ParseNumberText's form rounded half away from zero to
// the cent. nullopt when the text is no such number, or when the rounded
// amount has more than `digits` digits (a column of `digits` digits, two of
// them after the point; at most 18).
std::optional<long long> ParseCents(const std::string& text, int digits);
// An amount in cents with its two decimals ("1234.50", "-0.05", "0.00").
std::string FormatCents(long long cents);
// The shortest text of an amount in cents ("1234.5", "12", "-0.05", "0"), as
// PlainNumberText writes the same amount.
std::string PlainCentsText(long long cents);

// The value rounded to `decimals` places (half away from zero on the decimal
// value as written, so 2.675 gives 2.68), without thousands separators and
// never "-0.00". A value that is not finite counts as 0.
std::string FormatFixed(double value, int decimals);

// Two decimals: the form of every amount the windows show.
inline std::string FormatAmount(double value) { return FormatFixed(value, 2); }

// The shortest text that reads back as the same value ("0.1", "12", "-3.25").
std::string PlainNumberText(double value);

// Tolerance compare of the system: -1, 0 or 1 (differences within 1e-07 are equal).
int CompareNumbers(double a, double b);

}  // namespace vx
