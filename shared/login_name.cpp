#include "shared/login_name.h"

#include <QString>

namespace vx {

bool IsUsableLoginName(std::string_view login) {
  if (login.empty() || login == "." || login == "..") return false;
  for (unsigned char c : login)
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
  return true;
}

bool IsAcceptableNewLogin(std::string_view login) {
  if (!IsUsableLoginName(login) || login.size() > kMaxLoginBytes) return false;
  // What the login dialog would make of it must be the login itself.
  const QString typed = QString::fromUtf8(login.data(), static_cast<qsizetype>(login.size()));
  return typed.toUtf8() == QByteArray(login.data(), static_cast<qsizetype>(login.size())) &&
         typed.trimmed() == typed;
}

}  // namespace vx
