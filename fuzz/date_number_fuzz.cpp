// Date, time and number texts as the database and the windows hold them. A
// date that reads is a real date and reads back from its own text; a number
// reads back from its plain text and formats without fault; an amount typed
// as a plain number reads as the lenient reader reads it.
#include <cmath>

#include "fuzz/fuzz_support.h"
#include "shared/date_text.h"
#include "shared/number_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = vx::fuzz::Bytes(data, size);

  if (std::optional<vx::DateTime> dt = vx::ParseDateText(text)) {
    vx::fuzz::Require(vx::IsValidDate(dt->year, dt->month, dt->day), "a date that reads is a real date");
    vx::fuzz::Require(vx::ParseDateText(vx::DateTimeText(*dt)) == dt, "a date reads back from its text");
    vx::DateText(*dt, 1);
    vx::TimeText(*dt, 1);
  }

  const double value = vx::TextToNumber(text);
  if (std::optional<double> typed = vx::ParseNumberText(text)) {
    vx::fuzz::Require(*typed == value, "a plain number reads the same as the lenient reader gives it");
  }
  for (int decimals : {0, 2, 4}) vx::FormatFixed(value, decimals);
  if (std::isfinite(value)) {
    vx::fuzz::Require(vx::TextToNumber(vx::PlainNumberText(value)) == value, "a number reads back from its text");
  }
  return 0;
}
