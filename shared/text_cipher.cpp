#include "shared/text_cipher.h"

#include <cstdint>
#include <utility>

#include "platform/text/cp936.h"

namespace vx {
namespace {

// The keyed byte stream. It is built like the well-known swap-based stream
// ciphers, but each index step adds one more and the output index advances
// by two starting at 1; stored values depend on these exact steps.
class KeyStream {
 public:
  explicit KeyStream(const std::string& key) {
    for (int x = 0; x < 256; ++x) s_[x] = static_cast<uint8_t>(x);
    const size_t len = key.size();
    int j = -1;
    for (int x = 0; x < 256; ++x) {
      const int k = len == 0 ? 0 : static_cast<uint8_t>(key[x % len]);
      j = (j + 1 + s_[x] + k) & 0xFF;
      std::swap(s_[x], s_[j]);
    }
  }

  uint8_t next() {
    i_ = (i_ + 2) & 0xFF;
    j_ = (j_ + 1 + s_[i_]) & 0xFF;
    std::swap(s_[i_], s_[j_]);
    return s_[(s_[i_] + s_[j_]) & 0xFF];
  }

 private:
  uint8_t s_[256];
  int i_ = -1;  // (-1 + 2) gives 1 for the first byte
  int j_ = -1;
};

void Apply(std::string& bytes, const std::string& key) {
  KeyStream stream(key);
  for (char& c : bytes) c = static_cast<char>(static_cast<uint8_t>(c) ^ stream.next());
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string ByteToHex(int value) {
  static const char digits[] = "0123456789ABCDEF";
  uint32_t v = static_cast<uint32_t>(value);  // negatives print as their 32-bit pattern
  std::string out;
  do {
    out.insert(out.begin(), digits[v & 0xF]);
    v >>= 4;
  } while (v != 0);
  return out;
}

int HexToInt(const std::string& digits) {
  // The longest run of hexadecimal digits at the start, accumulated in 32 bits.
  uint32_t v = 0;
  for (char c : digits) {
    int d = HexDigit(c);
    if (d < 0) break;
    v = (v << 4) | static_cast<uint32_t>(d);
  }
  return static_cast<int>(v);
}

std::optional<std::string> EncryptText(const std::string& plain, const std::string& key) {
  std::optional<std::string> bytes = Utf8ToCp936(plain);
  std::optional<std::string> keyBytes = Utf8ToCp936(key);
  if (!bytes || !keyBytes) return std::nullopt;
  Apply(*bytes, *keyBytes);
  std::string out;
  out.reserve(bytes->size() * 3);
  for (char c : *bytes) {
    std::string hex = ByteToHex(static_cast<uint8_t>(c));
    if (hex.size() == 1) out += '0';
    out += hex;
    out += ',';
  }
  return out;
}

std::string DecryptText(std::string& cipher, const std::string& key) {
  std::string digits;
  digits.reserve(cipher.size());
  for (char c : cipher)
    if (c != ',') digits += c;
  cipher = digits;

  std::string bytes;
  bytes.reserve(digits.size() / 2 + 1);
  for (size_t p = 0; p < digits.size(); p += 2)
    bytes += static_cast<char>(HexToInt(digits.substr(p, 2)) & 0xFF);

  // A key that code page 936 cannot write enciphered nothing: no plain text.
  std::optional<std::string> keyBytes = Utf8ToCp936(key);
  if (!keyBytes) return std::string();
  Apply(bytes, *keyBytes);
  if (size_t zero = bytes.find('\0'); zero != std::string::npos) bytes.resize(zero);
  return Cp936ToUtf8(bytes);
}

}  // namespace vx
