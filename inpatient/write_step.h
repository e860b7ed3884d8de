#pragma once
// What the writes of one action (shared/write_action.h) end with, returned by
// every part of it: kept, failed (a statement failed and has said so), or
// refused because a row it depends on changed meanwhile, with the message
// that names what changed. The action is committed only when its writes end
// kept; a refusal's message is shown after the rollback.
#include <functional>
#include <string>
#include <utility>

#include "platform/odbc/database_ref.h"
#include "shared/write_action.h"

namespace vx {

class WriteStep {
 public:
  static WriteStep Keep() { return WriteStep(Kind::Kept, {}); }
  static WriteStep Fail() { return WriteStep(Kind::Failed, {}); }
  static WriteStep Refuse(std::string message) {
    return WriteStep(Kind::Refused, std::move(message));
  }
  // Kept when a write went through, failed otherwise.
  static WriteStep Written(bool written) { return written ? Keep() : Fail(); }

  bool kept() const { return kind_ == Kind::Kept; }
  bool refused() const { return kind_ == Kind::Refused; }
  const std::string& refusal() const { return refusal_; }

 private:
  enum class Kind { Kept, Failed, Refused };
  WriteStep(Kind kind, std::string refusal) : kind_(kind), refusal_(std::move(refusal)) {}
  Kind kind_;
  std::string refusal_;
};

// Runs `writes` as one write action on `db`: committed when they end kept;
// otherwise rolled back, then the failure or the refusal is said.
WriteActionResult RunWriteSteps(DatabaseRef& db, const std::function<WriteStep()>& writes);

}  // namespace vx
