#pragma once
// A TCP relay between a test's connections and a database server, run in a
// child process of its own: a connection string naming the relay's port
// reaches the server through it. When told to, it ends the next connection
// on which the server answers, closing both sides without passing the answer
// on: the server has received and carried out the request, and the client
// hears only that its connection went, as when the network drops at that
// moment.
#include <sys/types.h>

#include <string>

namespace vx::test {

class AnswerCutter {
 public:
  // Relays 127.0.0.1:port() to `serverPort` on 127.0.0.1.
  explicit AnswerCutter(const std::string& serverPort);
  ~AnswerCutter();
  AnswerCutter(const AnswerCutter&) = delete;
  AnswerCutter& operator=(const AnswerCutter&) = delete;

  // The port to connect to; "" when the relay could not be started.
  const std::string& port() const { return port_; }
  // The next answer of the server, on whichever connection it comes, is cut
  // off; returns once the relay is ready to do so (false when it is gone).
  bool CutNextAnswer();

 private:
  pid_t pid_ = -1;
  int arm_ = -1, armed_ = -1;
  std::string port_;
};

}  // namespace vx::test
