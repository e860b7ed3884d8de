#pragma once
// One user action that writes (a save with its side effects) runs in one
// database transaction on the window's own connection: either every row it
// writes is kept, or none is. A statement that fails, or a check inside the
// action that finds a row changed meanwhile, rolls the whole action back.
// What failed is shown after the rollback, when no lock is held any more.
#include <functional>
#include <string>
#include <utility>

#include "platform/odbc/database_ref.h"

namespace vx {

enum class WriteActionResult {
  Committed,  // every write of the action is stored
  Refused,    // a check inside the action stopped it: nothing is stored
  Failed,     // a statement (or the transaction itself) failed: nothing is stored
};

// What the writes of one action end with, returned by every part of it:
// kept, failed (a statement failed and has said so, or will when the action
// ends), or refused because a row the action depends on changed meanwhile,
// with the message that names what changed.
class WriteStep {
 public:
  static WriteStep Keep() { return WriteStep(Kind::Kept, {}); }
  static WriteStep Fail() { return WriteStep(Kind::Failed, {}); }
  static WriteStep Refuse(std::string message) { return WriteStep(Kind::Refused, std::move(message)); }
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

// Runs `writes` in a transaction on `db`. It is committed when `writes`
// ends kept and none of its statements failed; otherwise it is rolled back.
// Then either what failed is shown (the error dialog of the first failed
// write, or of the read or commit that failed) or, for an action that was
// refused, its refusal's message. A refusal also explains an insert that
// failed on a unique key without a report of its own
// (InsertRecordUnlessKeyTaken): the action then counts as refused; after
// any other failure it counts as failed and the refusal is not shown.
// `writes` must not show anything itself or wait for the user.
WriteActionResult RunWriteAction(DatabaseRef& db, const std::function<WriteStep()>& writes);

// Seam for tests: runs at the start of every write action, before its
// transaction begins (a second workstation acts there). An empty function
// removes it.
using WriteActionHook = std::function<void(DatabaseRef& db)>;
void SetWriteActionHook(WriteActionHook hook);

}  // namespace vx
