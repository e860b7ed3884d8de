/*
 * Checks and shapes the pieces of text that go into SQL statements. IsSafeIdentifier walks a name
 * byte by byte: it accepts ASCII letters, digits and "_" directly, and passes any other lead byte
 * to NextCodePoint, whose decoded character must fall in IsCjkIdeograph's ranges.
 */
#include "shared/sql_text.h"

#include <cstdint>

namespace vx {
namespace {

// Decodes one UTF-8 character at `i` and moves past it; 0 for a malformed
// or cut-off sequence.
char32_t NextCodePoint(std::string_view s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  int extra;
  char32_t cp;
  if (c < 0x80) { extra = 0; cp = c; }
  else if ((c >> 5) == 0x6) { extra = 1; cp = c & 0x1F; }
  else if ((c >> 4) == 0xE) { extra = 2; cp = c & 0x0F; }
  else if ((c >> 3) == 0x1E) { extra = 3; cp = c & 0x07; }
  else return 0;
  // A sequence must end inside the string: for size 2, i=0 and extra 2, the last byte would be
  // index 2, and 2>=2 gives 0.
  if (i + static_cast<size_t>(extra) >= s.size() && extra > 0) return 0;
  for (int k = 1; k <= extra; ++k) {
    unsigned char d = static_cast<unsigned char>(s[i + k]);
    if ((d & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (d & 0x3F);
  }
  i += static_cast<size_t>(extra) + 1;
  return cp;
}

bool IsCjkIdeograph(char32_t cp) {
  return (cp >= 0x4E00 && cp <= 0x9FFF) ||    // unified ideographs
         (cp >= 0x3400 && cp <= 0x4DBF) ||    // extension A
         (cp >= 0xF900 && cp <= 0xFAFF) ||    // compatibility ideographs
         (cp >= 0x20000 && cp <= 0x3134F);    // extensions B to G
}

}  // namespace

bool IsSafeIdentifier(std::string_view name) {
  if (name.empty()) return false;
  size_t i = 0;
  while (i < name.size()) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < 0x80) {
      bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                c == '_';
      if (!ok) return false;
      ++i;
      continue;
    }
    char32_t cp = NextCodePoint(name, i);
    // A malformed sequence returns 0 without moving `i`, so the loop must stop here.
    if (cp == 0 || !IsCjkIdeograph(cp)) return false;
  }
  return true;
}

std::string EscapeLike(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    // For example, "50%_!" becomes "50!%!_!!".
    if (c == '%' || c == '_' || c == kLikeEscape) out += kLikeEscape;
    out += c;
  }
  return out;
}

long long ParseCount(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  // At most 15 digits keeps v below 10^15, far inside long long, so the loop cannot overflow.
  // Sixteen digits give -1.
  if (b == e || e - b > 15) return -1;
  long long v = 0;
  for (size_t i = b; i < e; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    v = v * 10 + (text[i] - '0');
  }
  return v;
}

}  // namespace vx
