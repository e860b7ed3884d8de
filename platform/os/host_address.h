#pragma once
// The address by which this workstation is known to the database server, as
// dotted IPv4 text. Two Linux machines would both resolve their own host name
// to 127.0.1.1, so the address is taken from the network route instead.
#include <string>

namespace vx {

// The local source address of a route toward `host` (a name or an address;
// nothing is sent), or "" when the host cannot be resolved or the route's
// source is a loopback address.
std::string SourceAddressToward(const std::string& host);

// The first IPv4 address of an interface that is up and not loopback ("" when
// there is none).
std::string FirstNonLoopbackAddress();

// The source address toward `serverHost`, else the first non-loopback
// address, else the host name (never "" and never 127.x). A server text
// written as "host,port" or "host\instance" is cut to its host.
std::string WorkstationAddress(const std::string& serverHost);

}  // namespace vx
