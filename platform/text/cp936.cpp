#include "platform/text/cp936.h"

#include <iconv.h>

#include <cerrno>

namespace vx {
namespace {

// One conversion; on a sequence the target cannot hold, either fail or write
// the replacement and go on.
std::optional<std::string> Convert(const char* to, const char* from, std::string_view in,
                                   const char* replacement) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out;
  out.reserve(in.size() * 2 + 4);
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char buf[512];
  bool ok = true;
  while (srcLeft > 0) {
    char* dst = buf;
    size_t dstLeft = sizeof buf;
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(buf, dst - buf);
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      if (!replacement) { ok = false; break; }
      out += replacement;
      // Skip one byte of the bad sequence (a lead byte with its trail, if any).
      size_t skip = 1;
      if (errno == EILSEQ && srcLeft >= 2 && static_cast<unsigned char>(*src) >= 0x81) skip = 2;
      if (errno == EINVAL) skip = srcLeft;
      src += skip;
      srcLeft -= skip;
    }
  }
  iconv_close(cd);
  if (!ok) return std::nullopt;
  return out;
}

}  // namespace

std::optional<std::string> Utf8ToCp936(std::string_view utf8) {
  return Convert("CP936", "UTF-8", utf8, nullptr);
}

std::string Cp936ToUtf8(std::string_view cp936) {
  return Convert("UTF-8", "CP936", cp936, "\xEF\xBF\xBD").value_or(std::string());
}

}  // namespace vx
