/*
 * Picks this machine's IPv4 address as a server would see it. The first choice is the source
 * address the kernel would route from toward the server, then any interface that is up and not
 * loopback, then the host name. SourceAddressToward and FirstNonLoopbackAddress each return "" on
 * failure, so WorkstationAddress falls through to the next choice.
 */
#include "platform/os/host_address.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vx {
namespace {

bool IsLoopback(const in_addr& address) { return (ntohl(address.s_addr) >> 24) == 127; }

std::string DottedText(const in_addr& address) {
  char text[INET_ADDRSTRLEN] = {};
  return inet_ntop(AF_INET, &address, text, sizeof text) ? text : "";
}

std::string HostPart(const std::string& server) {
  // Cuts at the first comma or backslash, then trims spaces and tabs: " db1,1433" gives "db1", and
  // a blank host gives "".
  std::string host = server.substr(0, server.find_first_of(",\\"));
  const auto first = host.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return host.substr(first, host.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::string SourceAddressToward(const std::string& host) {
  if (host.empty()) return "";
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  // Any port will do: connecting a datagram socket only picks the route.
  if (::getaddrinfo(host.c_str(), "9", &hints, &found) != 0 || !found) return "";
  std::string result;
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd >= 0) {
    sockaddr_in local{};
    socklen_t size = sizeof local;
    if (::connect(fd, found->ai_addr, found->ai_addrlen) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) == 0 &&
        !IsLoopback(local.sin_addr) && local.sin_addr.s_addr != 0)
      result = DottedText(local.sin_addr);
    ::close(fd);
  }
  ::freeaddrinfo(found);
  return result;
}

std::string FirstNonLoopbackAddress() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return "";
  std::string result;
  for (ifaddrs* item = list; item && result.empty(); item = item->ifa_next) {
    if (!item->ifa_addr || item->ifa_addr->sa_family != AF_INET) continue;
    if (!(item->ifa_flags & IFF_UP) || (item->ifa_flags & IFF_LOOPBACK)) continue;
    const in_addr& address = reinterpret_cast<sockaddr_in*>(item->ifa_addr)->sin_addr;
    if (!IsLoopback(address)) result = DottedText(address);
  }
  ::freeifaddrs(list);
  return result;
}

std::string WorkstationAddress(const std::string& serverHost) {
  std::string address = SourceAddressToward(HostPart(serverHost));
  if (address.empty()) address = FirstNonLoopbackAddress();
  if (address.empty()) {
    // A machine without any network still needs a name of its own.
    char name[256] = {};
    // Passing sizeof name - 1 keeps the last byte zero, so a cut-off name still ends properly.
    if (::gethostname(name, sizeof name - 1) == 0 && name[0]) address = name;
    else address = "localhost";
  }
  return address;
}

}  // namespace vx
