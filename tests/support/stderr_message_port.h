#pragma once
// A message port for death tests: each box is one line on standard error,
// "[title] text", where the test's expected output can match it. Questions
// are answered with `answer`; the error dialog prints its message.
#include <cstdio>
#include <string>

#include "platform/ui/message_port.h"

namespace vx::testing {

class StderrMessagePort : public MessagePort {
 public:
  explicit StderrMessagePort(bool answer = false) : answer_(answer) {}
  void messageBox(const std::string& title, const std::string& text, MessageIcon) override {
    std::fprintf(stderr, "[%s] %s\n", title.c_str(), text.c_str());
  }
  bool confirmBox(const std::string& title, const std::string& text) override {
    std::fprintf(stderr, "[%s] %s\n", title.c_str(), text.c_str());
    return answer_;
  }
  void errorDialog(const std::string& message, const std::string&) override {
    std::fprintf(stderr, "[信息] %s\n", message.c_str());
  }

 private:
  bool answer_;
};

}  // namespace vx::testing
