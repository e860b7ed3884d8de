/*
 * Checks addresses and hands them to the desktop, or to a function installed in its place that
 * receives the fully encoded text.
 */
#include "platform/ui/open_address.h"

#include <QDesktopServices>
#include <QUrl>

namespace vx {
namespace {

AddressOpener& Opener() {
  static AddressOpener opener;
  return opener;
}

bool Open(const QUrl& url) {
  // An installed opener takes precedence, and its result is returned as is.
  if (Opener()) return Opener()(url.toString(QUrl::FullyEncoded).toStdString());
  return QDesktopServices::openUrl(url);
}

}  // namespace

bool IsWebAddress(const std::string& address) {
  const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
  // A relative address, or one with no host, fails here before the scheme is compared
  // case-insensitively.
  if (!url.isValid() || url.host().isEmpty()) return false;
  const QString scheme = url.scheme().toLower();
  return scheme == "http" || scheme == "https";
}

bool OpenLocalFile(const std::string& path) {
  // Only a path starting with '/' counts as absolute; an empty or relative path opens nothing.
  if (path.empty() || path[0] != '/') return false;
  return Open(QUrl::fromLocalFile(QString::fromStdString(path)));
}

bool OpenWebAddress(const std::string& address) {
  if (!IsWebAddress(address)) return false;
  return Open(QUrl(QString::fromStdString(address), QUrl::StrictMode));
}

void SetAddressOpener(AddressOpener opener) { Opener() = std::move(opener); }

}  // namespace vx
