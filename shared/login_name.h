#pragma once
// Login names end up in file names (Recent/my_soft_<login>.dat), so a login
// that a path could misread is never used for one.
#include <cstddef>
#include <string_view>

namespace vx {

// The most bytes a new login may have: Recent/my_soft_<login>.dat must still
// be a file name (255 bytes).
constexpr size_t kMaxLoginBytes = 255 - sizeof("my_soft_.dat") + 1;

// False for an empty login, "." or "..", and for one that holds "/", "\" or a
// control character.
bool IsUsableLoginName(std::string_view login);

// A login an account may be made with: one that can ever sign in. Besides
// IsUsableLoginName: at most kMaxLoginBytes, valid UTF-8 and no blank at
// either end (the login dialog gives nothing else: it trims what is typed).
bool IsAcceptableNewLogin(std::string_view login);

}  // namespace vx
