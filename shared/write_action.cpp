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
    // A statement that failed without a report (a key another workstation
    // took meanwhile) is explained by the action's refusal.
    const bool explained = !keep && Refusal() && !HasHeldWriteFailure();
    result = TransactionFailed(db) && !explained ? WriteActionResult::Failed
                                                 : WriteActionResult::Refused;
    RollbackTransaction(db);
  }
  // A failed write says what it was; a failed read or commit is said here.
  if (!ShowHeldWriteFailure() && result == WriteActionResult::Failed)
    ReportFailedTransaction(db, failedStep);
  if (std::optional<std::string> message = std::exchange(Refusal(), std::nullopt);
      message && result != WriteActionResult::Committed)
    ShowMessage(*message);
  return result;
}

}  // namespace vx
