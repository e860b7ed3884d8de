// The message-server sign-on: its bytes in code page 936, a listener on
// loopback receiving exactly them over a connection that stays open (also
// through the stored server and the signed-in user), and a server that
// cannot be reached.
#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>

#include "desktop/message_server.h"
#include "shared/local_files.h"
#include "tests/desktop/test_program_folder.h"
#include "tests/support/gui_test_app.h"

namespace {

// What the listener at `server` receives, once the client has sent.
std::string Received(QTcpServer& server, size_t expected) {
  if (!server.waitForNewConnection(5000)) return "(no connection)";
  QTcpSocket* accepted = server.nextPendingConnection();
  QByteArray received;
  while (received.size() < static_cast<qsizetype>(expected) && accepted->waitForReadyRead(5000))
    received += accepted->readAll();
  return received.toStdString();
}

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

  EXPECT_EQ(Received(server, bytes.size()), bytes);
  EXPECT_EQ(client.state(), QAbstractSocket::ConnectedState);
}

TEST(SignOnMessageServer, SendsTheSignedInUserAndThisProgramToTheStoredServer) {
  vx::test::TestProgramFolder folder("sign_on");
  folder.WriteSystemInfo("医院", "副标题");
  folder.WriteUserInfo("", "zhang", "护士");
  folder.WriteConnection();
  vx::WriteConnectionFile(std::nullopt, "127.0.0.1");
  vx::InitProgramIdentity();
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
  QTcpSocket client;
  EXPECT_EQ(vx::SignOnMessageServer(client, folder.db(), server.serverPort()), 1);
  EXPECT_EQ(Received(server, 38), std::string("S01%KDserver%zhang%KDserver%\xD2\xBD\xD4\xBA,vx_his"));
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
