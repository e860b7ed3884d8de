#include "shared/login_name.h"

namespace vx {

bool IsUsableLoginName(std::string_view login) {
  if (login.empty() || login == "." || login == "..") return false;
  for (unsigned char c : login)
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
  return true;
}

}  // namespace vx
