// The message-server sign-on: its bytes in code page 936, a listener on
// loopback receiving exactly them over a connection that stays open, and a
// server that cannot be reached.
#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>

#include "desktop/message_server.h"
#include "tests/support/gui_test_app.h"

namespace {

TEST(SignOnBytes, AreTheTextInCodePage936WithNothingAround) {
  const std::optional<std::string> bytes = vx::SignOnBytes("zhang", "医院", "desk");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->size(), 37u);
  EXPECT_EQ(*bytes, std::string("S01%KDserver%zhang%KDserver%\xD2\xBD\xD4\xBA,desk"));
  // A name the message server could not read is not sent mangled.
  EXPECT_FALSE(vx::SignOnBytes("zhang", "医院\xF0\x9F\x98\x80", "desk"));
}

TEST(SendSignOn, AListenerReceivesExactlyTheBytesAndTheConnectionStaysOpen) {
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
  const std::string bytes = vx::SignOnBytes("zhang", "医院", "desk").value();
  QTcpSocket client;
  EXPECT_EQ(vx::SendSignOn(client, "127.0.0.1", server.serverPort(), bytes), 1);

  ASSERT_TRUE(server.waitForNewConnection(5000));
  QTcpSocket* accepted = server.nextPendingConnection();
  QByteArray received;
  while (received.size() < static_cast<qsizetype>(bytes.size()) && accepted->waitForReadyRead(5000))
    received += accepted->readAll();
  EXPECT_EQ(received.toStdString(), bytes);
  EXPECT_EQ(client.state(), QAbstractSocket::ConnectedState);
  EXPECT_EQ(accepted->bytesAvailable(), 0);
}

TEST(SendSignOn, NoServerMeansNotSent) {
  QTcpServer probe;
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
  const quint16 closedPort = probe.serverPort();
  probe.close();
  QTcpSocket client;
  EXPECT_EQ(vx::SendSignOn(client, "127.0.0.1", closedPort, "S01"), 0);
  EXPECT_EQ(vx::SendSignOn(client, "", vx::kMessageServerPort, "S01"), 0);
}

}  // namespace
