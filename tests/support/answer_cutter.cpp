/*
 * Runs a TCP relay on a loopback port in a forked child. Each accepted client is paired with a new
 * connection to the server port, and bytes are copied both ways. CutNextAnswer arms the relay
 * through a pipe, and the next pair with server data pending is then closed without forwarding it.
 * The constructor binds to a port the system picks and reads that port back. The destructor closes
 * the arming pipe, which ends the child, and then reaps it.
 */
#include "tests/support/answer_cutter.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace vx::test {
namespace {

struct Pair {
  int client, server;
};

// Loops over partial sends. MSG_NOSIGNAL makes a closed peer a false return instead of SIGPIPE.
bool WriteAll(int fd, const char* data, ssize_t size) {
  while (size > 0) {
    const ssize_t n = ::send(fd, data, static_cast<size_t>(size), MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= n;
  }
  return true;
}

// Returns -1 and leaves no open socket when the server port refuses.
int ConnectTo(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The relay's loop, in the child: until the parent closes `arm`.
[[noreturn]] void Relay(int listener, int serverPort, int arm, int armed) {
  // fds layout each round: 0 is arm, 1 is the listener, then 2+2i is pair i's client and 3+2i its
  // server.
  std::vector<Pair> pairs;
  bool cut = false;
  auto drop = [&](size_t i) {
    ::close(pairs[i].client);
    ::close(pairs[i].server);
    pairs.erase(pairs.begin() + static_cast<std::ptrdiff_t>(i));
  };
  char buffer[65536];
  for (;;) {
    std::vector<pollfd> fds = {{arm, POLLIN, 0}, {listener, POLLIN, 0}};
    for (const Pair& p : pairs) {
      fds.push_back({p.client, POLLIN, 0});
      fds.push_back({p.server, POLLIN, 0});
    }
    // A failed poll, such as one interrupted by a signal, is simply retried.
    if (::poll(fds.data(), fds.size(), -1) < 0) continue;
    if (fds[0].revents) {
      char c;
      // A read that does not return one byte means the parent closed arm, so the child exits at
      // once.
      if (::read(arm, &c, 1) != 1) ::_exit(0);
      cut = true;
      // Echoing the byte tells CutNextAnswer that cut is already set.
      if (::write(armed, &c, 1) != 1) ::_exit(0);
    }
    if (fds[1].revents & POLLIN) {
      const int client = ::accept(listener, nullptr, nullptr);
      if (client >= 0) {
        const int server = ConnectTo(serverPort);
        if (server < 0)
          ::close(client);
        else
          pairs.push_back({client, server});
      }
    }
    // Pairs in the order polled; one dropped ends this round (the indexes
    // no longer match).
    for (size_t i = 0; i < pairs.size() && 2 + 2 * i + 1 < fds.size(); ++i) {
      const short fromClient = fds[2 + 2 * i].revents, fromServer = fds[2 + 2 * i + 1].revents;
      // Server data is checked before client data. An armed cut closes this pair so its answer
      // never reaches the client, and it clears the flag, so one arming cuts one answer.
      if (fromServer) {
        if (cut) {
          cut = false;
          drop(i);
          break;
        }
        // A read of zero or an error means the server closed, so the pair is dropped.
        const ssize_t n = ::read(pairs[i].server, buffer, sizeof buffer);
        if (n <= 0 || !WriteAll(pairs[i].client, buffer, n)) {
          drop(i);
          break;
        }
      }
      if (fromClient) {
        const ssize_t n = ::read(pairs[i].client, buffer, sizeof buffer);
        if (n <= 0 || !WriteAll(pairs[i].server, buffer, n)) {
          drop(i);
          break;
        }
      }
    }
  }
}

}  // namespace

AnswerCutter::AnswerCutter(const std::string& serverPort) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  if (listener < 0) return;
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof at;
  int arm[2], armed[2];
  // Port 0 in the zeroed address lets bind pick a free port, and getsockname then reads it back.
  if (::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(listener, 16) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&at), &size) != 0 || ::pipe(arm) != 0) {
    ::close(listener);
    return;
  }
  if (::pipe(armed) != 0) {
    ::close(arm[0]);
    ::close(arm[1]);
    ::close(listener);
    return;
  }
  // Flushing before fork keeps buffered stdio output from being written by both processes.
  std::fflush(nullptr);
  pid_ = ::fork();
  if (pid_ == 0) {
    ::close(arm[1]);
    ::close(armed[0]);
    // Relay never returns, so the child never reaches the parent's code below.
    Relay(listener, std::atoi(serverPort.c_str()), arm[0], armed[1]);
  }
  ::close(listener);
  ::close(arm[0]);
  ::close(armed[1]);
  arm_ = arm[1];
  armed_ = armed[0];
  // port_ is only set when fork succeeded.
  if (pid_ > 0) port_ = std::to_string(ntohs(at.sin_port));
}

// arm_ must be closed before waitpid, or the child would keep polling and waitpid would never
// return.
AnswerCutter::~AnswerCutter() {
  if (arm_ >= 0) ::close(arm_);
  if (armed_ >= 0) ::close(armed_);
  if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
}

bool AnswerCutter::CutNextAnswer() {
  char c = 'c';
  // Returns false if either pipe write or read fails, for example when the child is gone.
  return ::write(arm_, &c, 1) == 1 && ::read(armed_, &c, 1) == 1;
}

}  // namespace vx::test
