#include "shared/write_action.h"

#include <utility>

#include "platform/odbc/odbc_connection.h"
#include "shared/messages.h"
#include "shared/sql_operations.h"

namespace vx {
namespace {

WriteActionHook& Hook() {
  static WriteActionHook hook;
  return hook;
}

}  // namespace

void SetWriteActionHook(WriteActionHook hook) { Hook() = std::move(hook); }

std::optional<StoredLook> LookNotRead(const QueryResult& row) {
  if (row.unreachable()) return StoredLook::Unreachable;
  if (!row.ok()) return StoredLook::Failed;
  return std::nullopt;
}

void ReportFailedLook(DatabaseRef& db) { ReportFailedTransaction(db, "query"); }

WriteActionResult RunWriteAction(DatabaseRef& db, const std::function<WriteStep()>& writes,
                                 const StoredCheck& stored) {
  if (Hook()) Hook()(db);
  if (!BeginTransaction(db)) {
    ReportFailedTransaction(db, "begin");
    return WriteActionResult::Failed;
  }
  const WriteStep step = writes();
  const bool keep = step.kept();
  WriteActionResult result;
  const char* failedStep = "query";
  if (keep && !TransactionFailed(db)) {
    failedStep = "commit";
    result = CommitTransaction(db) ? WriteActionResult::Committed : WriteActionResult::Failed;
    if (result == WriteActionResult::Failed && ConnectionLost(db)) {
      // The answer went with the connection: what the server did is read
      // on the connection opened again.
      const StoredLook look = stored ? stored() : StoredLook::Unreachable;
      if (look == StoredLook::Stored) return WriteActionResult::Committed;
      if (look != StoredLook::NotStored) {
        if (look == StoredLook::Failed) ReportFailedLook(db);
        ShowMessage(stored ? kSaveUnsettledText : kActionUnsettledText);
        return WriteActionResult::Unsettled;
      }
    }
  } else {
    // An insert that failed on a key another workstation took meanwhile has
    // no report of its own: the action's refusal explains it. Any other
    // failure (a write, or a read the action then took for a changed row)
    // is a failure.
    const bool explained = step.refused() && !HasHeldWriteFailure() && LastFailureBrokeUniqueKey(db);
    result = TransactionFailed(db) && !explained ? WriteActionResult::Failed
                                                 : WriteActionResult::Refused;
    RollbackTransaction(db);
  }
  // A failed write says what it was; a failed read or commit is said here.
  if (!ShowHeldWriteFailure() && result == WriteActionResult::Failed)
    ReportFailedTransaction(db, failedStep);
  // A refusal is shown only for an action that was refused, never beside a
  // failure it would misname.
  if (step.refused() && result == WriteActionResult::Refused) ShowMessage(step.refusal());
  return result;
}

}  // namespace vx
