/*
 * Signs on once at the message server. The sign-on text is converted to code page 936 and sent
 * over a blocking connect and write, with each wait bounded by kSignOnTimeoutMs. Every result is 1
 * or 0, and nothing is read back.
 */
#include "desktop/message_server.h"

#include <QTcpSocket>
#include <cstdio>

#include "platform/text/cp936.h"
#include "shared/local_files.h"
#include "shared/module_values.h"

namespace vx {

std::optional<std::string> SignOnBytes(const std::string& login, const std::string& displayName,
                                       const std::string& programSetName) {
  return Utf8ToCp936("S01%KDserver%" + login + "%KDserver%" + displayName + "," + programSetName);
}

int SendSignOn(QTcpSocket& socket, const std::string& host, unsigned short port,
               const std::string& bytes) {
  // When no server host has been read, nothing is attempted and the socket is left untouched.
  if (host.empty()) return 0;
  // A socket still connecting or connected from an earlier call is reset, so that connectToHost
  // starts from the unconnected state.
  if (socket.state() != QAbstractSocket::UnconnectedState) socket.abort();
  socket.connectToHost(QString::fromStdString(host), port);
  if (!socket.waitForConnected(kSignOnTimeoutMs)) {
    socket.abort();
    return 0;
  }
  if (socket.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
      static_cast<qint64>(bytes.size()))
    return 0;
  // A successful write may only have queued the bytes. Waiting until the buffer drains makes 1
  // mean that every byte went out.
  while (socket.bytesToWrite() > 0)
    if (!socket.waitForBytesWritten(kSignOnTimeoutMs)) return 0;
  return 1;
}

int SignOnMessageServer(QTcpSocket& socket, DatabaseRef&, unsigned short port) {
  const std::string server = ReadConnectionFile();
  const std::optional<std::string> bytes =
      SignOnBytes(ReadUserInfoFile(), Module().systemDisplayName, Module().programSetName);
  if (!bytes) {
    // The message server reads code page 936 only; a name it cannot receive
    // is not sent in a mangled form.
    std::fprintf(stderr, "vx_his: the sign-on text holds a character outside code page 936\n");
    return 0;
  }
  return SendSignOn(socket, server, port, *bytes);
}

}  // namespace vx
