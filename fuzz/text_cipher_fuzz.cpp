// The text cipher's decoder, fed the enciphered settings of lib/Connect.dat
// and the database's online-status columns: "HH," groups, with or without
// commas, of any length. A text the cipher can write comes back whole.
#include "fuzz/fuzz_support.h"
#include "shared/text_cipher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes = vx::fuzz::Bytes(data, size);
  const std::string key = "rnw2046@zks61738092rnw2046";

  std::string cipher = bytes;
  vx::DecryptText(cipher, key);
  vx::HexToInt(bytes);

  // The input as a plain text, and as a key.
  if (bytes.find('\0') == std::string::npos) {
    if (std::optional<std::string> sealed = vx::EncryptText(bytes, key)) {
      vx::fuzz::Require(vx::DecryptText(*sealed, key) == bytes, "a text reads back through the cipher");
    }
    if (!bytes.empty()) {
      std::string again = "31,32,";
      vx::DecryptText(again, bytes);
    }
  }
  return 0;
}
