#pragma once
// The one-time sign-on at the message server on the database server's host:
// one text in code page 936, no length, no terminator. Nothing is ever read
// back; the connection stays open until the program ends.
#include <optional>
#include <string>

class QTcpSocket;

namespace vx {
struct DatabaseRef;

inline constexpr unsigned short kMessageServerPort = 5028;
// How long connecting and sending may hold the window up.
inline constexpr int kSignOnTimeoutMs = 3000;

// "S01%KDserver%" + login + "%KDserver%" + display name + "," + program set
// name as code page 936 bytes; nullopt when a text holds a character that
// code page 936 cannot write.
std::optional<std::string> SignOnBytes(const std::string& login, const std::string& displayName,
                                       const std::string& programSetName);

// Connects `socket` to host:port and sends `bytes` once: 1 when every byte
// went out, 0 otherwise (no connection within the time limit, a short send).
int SendSignOn(QTcpSocket& socket, const std::string& host, unsigned short port,
               const std::string& bytes);

// The sign-on to the server of lib/Connect.dat on port 5028 (`port` only for
// tests) with the signed-in login and this program's identity: 1 sent, 0 not;
// nothing is shown.
int SignOnMessageServer(QTcpSocket& socket, DatabaseRef& db,
                        unsigned short port = kMessageServerPort);

}  // namespace vx
