#pragma once
// One user action that writes (a save with its side effects) runs in one
// database transaction on the window's own connection: either every row it
// writes is kept, or none is. A statement that fails, or a check inside the
// action that finds a row changed meanwhile, rolls the whole action back.
// What failed is shown after the rollback, when no lock is held any more.
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "platform/odbc/database_ref.h"
#include "platform/odbc/odbc_result.h"

namespace vx {

enum class WriteActionResult {
  Committed,  // every write of the action is stored
  Refused,    // a check inside the action stopped it: nothing is stored
  Failed,     // a statement (or the transaction itself) failed: nothing is stored
  Unsettled,  // the connection went at the commit and the database could not
              // be reached again to see whether the server stored it
};

// Whether the writes of an action whose commit was never answered were
// stored, read on the connection opened again.
enum class StoredLook {
  Stored,
  NotStored,
  Unreachable,  // the database could not be reached to look
  Failed,       // the look's own read failed on a reached database: the
                // connection's last message says why
};
using StoredCheck = std::function<StoredLook()>;
// What a look that read `row` (a query's result) found, when its read did
// not reach the database or failed; nullopt when the row was read.
std::optional<StoredLook> LookNotRead(const QueryResult& row);
// Says why a look failed (StoredLook::Failed): the error dialog of a failed
// read, with the message of `db`'s driver.
void ReportFailedLook(DatabaseRef& db);

// Said when a save's result could not be seen: the next press looks first.
inline constexpr const char* kSaveUnsettledText =
    "您好，保存时与数据库的连接中断，暂时无法确认是否已保存。请稍后再按一次保存，"
    "系统会先查看此单据是否已存入，不会重复保存！谢谢！";
// Said for an action without a check of its own.
inline constexpr const char* kActionUnsettledText =
    "您好，保存时与数据库的连接中断，无法确认是否已保存，请重新查找后核对！谢谢！";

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
// When the connection goes at the commit, the server may have stored the
// action before its answer was lost: `stored` then looks on the connection
// opened again, and the action counts as committed (nothing is shown) or as
// failed (reported as any failed commit). When it cannot tell, or the action
// has no check, the action is Unsettled and says so (kSaveUnsettledText
// with a check, which the caller runs again before its next press;
// kActionUnsettledText without one), after the error dialog of a look whose
// read failed.
WriteActionResult RunWriteAction(DatabaseRef& db, const std::function<WriteStep()>& writes,
                                 const StoredCheck& stored = nullptr);

// Seam for tests: runs at the start of every write action, before its
// transaction begins (a second workstation acts there). An empty function
// removes it.
using WriteActionHook = std::function<void(DatabaseRef& db)>;
void SetWriteActionHook(WriteActionHook hook);

}  // namespace vx
