#include "shared/write_action.h"

#include <optional>
#include <utility>

#include "platform/odbc/odbc_connection.h"
#include "shared/messages.h"
#include "shared/sql_operations.h"

namespace vx {
namespace {

std::optional<std::string>& Refusal() {
  static std::optional<std::string> message;
  return message;
}

WriteActionHook& Hook() {
  static WriteActionHook hook;
  return hook;
}

}  // namespace

void RefuseWriteAction(const std::string& message) { Refusal() = message; }

void SetWriteActionHook(WriteActionHook hook) { Hook() = std::move(hook); }

WriteActionResult RunWriteAction(DatabaseRef& db, const std::function<bool()>& writes) {
  if (Hook()) Hook()(db);
  Refusal().reset();
  if (!BeginTransaction(db)) {
    ReportFailedTransaction(db, "begin");
    return WriteActionResult::Failed;
  }
  const bool keep = writes();
  WriteActionResult result;
  const char* failedStep = "query";
  if (keep && !TransactionFailed(db)) {
    failedStep = "commit";
    result = CommitTransaction(db) ? WriteActionResult::Committed : WriteActionResult::Failed;
  } else {
    // An insert that failed on a key another workstation took meanwhile has
    // no report of its own: the action's refusal explains it. Any other
    // failure (a write, or a read the action then took for a changed row)
    // is a failure.
    const bool explained = !keep && Refusal() && !HasHeldWriteFailure() &&
                           LastFailureBrokeUniqueKey(db);
    result = TransactionFailed(db) && !explained ? WriteActionResult::Failed
                                                 : WriteActionResult::Refused;
    RollbackTransaction(db);
  }
  // A failed write says what it was; a failed read or commit is said here.
  if (!ShowHeldWriteFailure() && result == WriteActionResult::Failed)
    ReportFailedTransaction(db, failedStep);
  // A refusal is shown only for an action that was refused, never beside a
  // failure it would misname.
  if (std::optional<std::string> message = std::exchange(Refusal(), std::nullopt);
      message && result == WriteActionResult::Refused)
    ShowMessage(*message);
  return result;
}

}  // namespace vx
