#pragma once
// Login names end up in file names (Recent/my_soft_<login>.dat), so a login
// that a path could misread is never used for one.
#include <string_view>

namespace vx {

// False for an empty login, "." or "..", and for one that holds "/", "\" or a
// control character.
bool IsUsableLoginName(std::string_view login);

}  // namespace vx
