#pragma once
// Code page 936 at the few places where the bytes themselves matter (the text
// cipher, the message-server sign-on). Everything else is UTF-8.
#include <optional>
#include <string>
#include <string_view>

namespace vx {

// UTF-8 to CP936 bytes; nullopt when the text holds a character CP936 cannot
// write (or is not valid UTF-8).
std::optional<std::string> Utf8ToCp936(std::string_view utf8);

// CP936 bytes to UTF-8; bytes that are not valid CP936 become U+FFFD.
std::string Cp936ToUtf8(std::string_view cp936);

}  // namespace vx
