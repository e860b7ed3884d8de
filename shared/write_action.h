#pragma once
// One user action that writes (a save with its side effects) runs in one
// database transaction on the window's own connection: either every row it
// writes is kept, or none is. A statement that fails, or a check inside the
// action that finds a row changed meanwhile, rolls the whole action back.
// What failed is shown after the rollback, when no lock is held any more.
#include <functional>
#include <string>

#include "platform/odbc/database_ref.h"

namespace vx {

enum class WriteActionResult {
  Committed,  // every write of the action is stored
  Refused,    // a check inside the action stopped it: nothing is stored
  Failed,     // a statement (or the transaction itself) failed: nothing is stored
};

// Runs `writes` in a transaction on `db`. It is committed when `writes`
// returns true and none of its statements failed; otherwise it is rolled
// back. Then either what failed is shown (the error dialog of the first
// failed write, or of the read or commit that failed) or, for an action
// that was refused, the message given to RefuseWriteAction. `writes` must
// not show anything itself or wait for the user.
WriteActionResult RunWriteAction(DatabaseRef& db, const std::function<bool()>& writes);

// Inside RunWriteAction: the message shown after the rollback when `writes`
// returns false (the last one given counts). It also explains an insert
// that failed on a unique key without a report of its own
// (InsertRecordUnlessKeyTaken): the action then counts as refused. After
// any other failure the action counts as failed and the message is not
// shown.
void RefuseWriteAction(const std::string& message);

// Seam for tests: runs at the start of every write action, before its
// transaction begins (a second workstation acts there). An empty function
// removes it.
using WriteActionHook = std::function<void(DatabaseRef& db)>;
void SetWriteActionHook(WriteActionHook hook);

}  // namespace vx
