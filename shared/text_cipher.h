#pragma once
// The system's own cipher for stored values: a keyed byte stream combined by
// exclusive or, written as "HH," groups of upper-case hexadecimal digits.
// Texts are enciphered as their code page 936 bytes.
#include <optional>
#include <string>

namespace vx {

// nullopt when the text or the key holds a character code page 936 cannot write.
std::optional<std::string> EncryptText(const std::string& plain, const std::string& key);

// Removes every "," from `cipher` itself, then deciphers; input with or without
// commas gives the same result. Stops at the first zero byte.
std::string DecryptText(std::string& cipher, const std::string& key);

// Upper-case hexadecimal digits without leading zeros ("5", "AB", "0").
std::string ByteToHex(int value);
// The number that "0x" + digits reads as; 0 when nothing can be read.
int HexToInt(const std::string& digits);

}  // namespace vx
