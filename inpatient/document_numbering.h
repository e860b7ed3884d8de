#pragma once
// Document numbers from the numbering rule of each form (setup_biaodan), with
// serials per role group (setup_biaodan_z, setup_biaodan_z_js). A new
// document shows a previewed number; its first save claims the number under
// the form's number lock and then advances the serial.
//
// The number lock is a four-second lease in the form's row (当前获取帐号,
// 获取时间, on the server's clock to the millisecond). It is taken by
// compare-and-swap: the write names the lock time it read, and counts only
// when it changed one row, so two workstations that both saw the lock free
// cannot both take it.
//
// A save advances the serial inside its own transaction, by compare-and-swap
// from the very serial its number was built from: when another claim moved
// the serial on meanwhile (a save slower than the lease), the save is rolled
// back and claims a new number, so no number is ever stored twice.
#include <functional>
#include <optional>
#include <string>

#include "platform/odbc/answer.h"
#include "platform/odbc/database_ref.h"
#include "shared/date_text.h"
#include "shared/write_action.h"

namespace vx {

// The numbering columns of a form's setup_biaodan row.
struct DocumentNumberRule {
  std::string prefix;  // 码头
  std::string year;    // 年: "Y" or a text of its own
  std::string month;   // 月
  std::string day;     // 日
  int serialWidth = 0;     // 流水位数
  std::string serial;      // 流水, the form's next serial without a group
};

inline constexpr int kNumberLockSeconds = 4;
inline constexpr const char* kAdministratorRoleName = "管理员";

// ---- composing (pure)

// The date parts: "Y" gives the current value (two-digit year, month, day),
// any other text stands for itself (the year as its last two characters, the
// month and day with "0" before a single character).
std::string NumberYearPart(const std::string& flag, const DateTime& today);
std::string NumberMonthPart(const std::string& flag, const DateTime& today);
std::string NumberDayPart(const std::string& flag, const DateTime& today);
// "0" put before the serial until it has `width` characters; never shortened.
std::string PadSerial(const std::string& serial, int width);
// A stored role group as it goes before a number: "" for "" or ".", else the
// group ending in exactly the one "." it may already have.
std::string NumberGroupPrefix(const std::string& storedGroup);
// group prefix + 码头 + year + month + day + padded serial.
std::string ComposeDocumentNumber(const std::string& groupPrefix, const DocumentNumberRule& rule,
                                  const std::string& serial, const DateTime& today);

// ---- reading the rule

// The rule of the form; nullopt when the form has no row (or the read
// fails); unreachable when the database could not be reached.
Answer<std::optional<DocumentNumberRule>> ReadNumberRule(DatabaseRef& db, const std::string& formName);
// The number group of the signed-in user's role for the form ("" for the
// administrator role and for roles without a group row).
Answer<std::string> RoleNumberGroup(DatabaseRef& db, const std::string& formName);
// The same for the login `login`, read once by a caller that needs it for
// more than the group.
Answer<std::string> RoleNumberGroup(DatabaseRef& db, const std::string& formName, const std::string& login);

// ---- the number lock

enum class NumberLockOutcome {
  Taken,         // this claim holds the lock now
  Held,          // another claim holds it (or took it between our read and write)
  NoServerTime,  // the server's time could not be read: the lease cannot be judged
  WriteFailed,   // the lock write failed (reported by the error dialog)
  NoForm,        // the form has no row: there is no lock to wait for
  Unreachable,   // the database could not be reached
};

// The lock time text as stored ("" when the form has no row).
Answer<std::string> ReadNumberLockTime(DatabaseRef& db, const std::string& formName);
// Whether a lock written at `lockTimeText` is still held at `nowText`, both
// server times with or without fractions of a second: held for four whole
// seconds from the moment written. An empty or unreadable lock time counts
// as long past. A lock time more than the lease ahead of now (a server clock
// set back) counts as lapsed, so that it cannot block numbering until the
// clock catches up.
bool IsNumberLockHeld(const std::string& lockTimeText, const std::string& nowText);
bool IsNumberLockHeld(const std::string& lockTimeText, const DateTime& now);
// The server's date and time to the millisecond as the lock keeps it
// ("2024-03-05 10:00:00.123"); "" when it cannot be read.
Answer<std::string> ServerLockTime(DatabaseRef& db);
// Milliseconds since 1970-01-01 of a lock time (or any date-time text, its
// fraction of a second kept to the millisecond); nullopt when unreadable.
std::optional<long long> LockTimeMilliseconds(const std::string& text);
// Writes the claimer and `nowText` only while the stored lock time still
// equals `seenLockTime`: true when exactly that row changed.
bool WriteNumberLock(DatabaseRef& db, const std::string& formName, const std::string& login,
                     const std::string& nowText, const std::string& seenLockTime);
bool WriteNumberLock(DatabaseRef& db, const std::string& formName, const std::string& login,
                     const DateTime& now, const std::string& seenLockTime);
// The whole claim of the lock: server time, a random wait of 1 to 200 ms,
// the lock time, and the compare-and-swap write when it is free.
NumberLockOutcome TakeNumberLock(DatabaseRef& db, const std::string& formName,
                                 const std::string& login);

// The outcome of the last claim's lock attempt (Taken before any claim).
NumberLockOutcome LastNumberLockOutcome();

// ---- numbers

// claim 0: the previewed number, nothing written. claim != 0: the number
// lock first; while another claim holds it the lock waiter runs (the
// countdown window) and its result is returned. "" when no number could be
// claimed (an unreadable server time is said so in a message). Unreachable
// when a read it needs could not reach the database (a claim tells so,
// TellDatabaseUnreachable): a number built without its rule or group would
// be another one's.
Answer<std::string> NextDocumentNumber(DatabaseRef& db, const std::string& formName, int claim = 0);

// Advances the serial the form's numbers come from (the group's row when the
// user's role has a group) by one, read afresh and written by
// compare-and-swap, retried a few times when another claim advanced it
// meanwhile. A group without its row has nothing to advance.
void CommitDocumentSerial(DatabaseRef& db, const std::string& formName);
// Sets the serial to `next` only while it still is `seen`: true when one row
// changed. `groupKey` "" names the form's own serial.
bool CompareAndSetSerial(DatabaseRef& db, const std::string& formName,
                         const std::string& groupKey, const std::string& seen,
                         const std::string& next);
inline constexpr int kSerialCommitAttempts = 50;

// A number claimed under the number lock with the serial it was built from.
struct ClaimedNumber {
  std::string number;
  std::string groupKey;   // the role's group without its "." ("" for the form's serial)
  std::string serial;     // the serial text the number was built from
  bool hasSerialRow = true;  // false: the group has no serial row to advance
  std::string lockTime;      // the server time the claim wrote into the lock
};

// Claims a number as NextDocumentNumber(claim 1) does (the lock, waiting in
// the countdown while another claim holds it); nullopt when none could be
// claimed (said so where it is a failure).
std::optional<ClaimedNumber> ClaimDocumentNumber(DatabaseRef& db, const std::string& formName);

enum class SerialAdvance {
  Advanced,  // the serial moved on from the claimed one
  Moved,     // another claim advanced it meanwhile: the number may be taken
  NoRow,     // the role's group has no serial row: its number repeats by rule
  Failed,    // the write failed (reported)
};
// Advances the serial of a claimed number by one, only while it still holds
// the serial the number was built from (compare-and-swap). Runs inside the
// save's transaction, so the advance is kept exactly when the document is.
SerialAdvance AdvanceClaimedSerial(DatabaseRef& db, const std::string& formName,
                                   const ClaimedNumber& claim);

// How often a save claims a new number after its serial was moved on under
// it, before it gives up.
inline constexpr int kNumberClaimAttempts = 5;
inline constexpr const char* kNumberTakenText =
    "您好，单据号已被其他工作站使用，请重新处理！谢谢！";

// The writes of a new document under a claimed number; they set
// `documentId` to the row ID of the document's row they inserted.
using DocumentWrites = std::function<WriteStep(const ClaimedNumber& claim, long long& documentId)>;

// Says that the database did not tell the row ID of a new document, so that
// it was not saved.
inline constexpr const char* kDocumentRowUnknownText =
    "您好，数据库未返回新单据的记录号，单据未保存，请重新处理！谢谢！";

// Inserts the document's row into `table` (InsertRecord with `values`) and
// sets `documentId` to the ID the database gave it: kept when both ran;
// failed when the insert or the read of the ID failed; refused
// (kDocumentRowUnknownText) when the read gave no row ID.
WriteStep InsertDocumentRow(DatabaseRef& db, const std::string& table, const std::string& values,
                            long long& documentId);

// The save of a new document: claims a number (outside any transaction, so
// that other workstations see the lock at once), then runs `writes` with it
// and the serial's advance in one write action (shared/write_action.h). When
// the serial moved on under the claim (the save outlasted the lease and
// another claim took the same serial), the action is rolled back and a new
// number is claimed, at most kNumberClaimAttempts times. The number when the
// action was committed; nullopt when nothing was stored (what stopped it has
// been said).
// When the connection goes at the commit, the document counts as stored
// when the row the writes inserted is there holding its number in
// `numberColumn` of the form's table. When that cannot be read, nullopt is
// returned and `unsettled` (when given) receives the check that looks again.
std::optional<std::string> SaveWithClaimedNumber(DatabaseRef& db, const std::string& formName,
                                                 const std::string& numberColumn, const DocumentWrites& writes,
                                                 StoredCheck* unsettled = nullptr);

// ---- seams

// Waits of the numbering (the random spreading wait); tests install one that
// only records. An empty function restores the real wait.
using NumberingWait = std::function<void(int milliseconds)>;
void SetNumberingWait(NumberingWait wait);
// The random numbers of the numbering come from one generator, seeded from
// the system's entropy at first use or by a test.
void SeedNumberingRandom(unsigned seed);
int NumberingRandom(int low, int high);  // low..high, both included

// Runs while a claim waits for a held lock (the countdown window): it retries
// NextDocumentNumber(claim 1) until a number is obtained and stores it in
// Globals().numberRetry.result. Installed by the library's initialisation;
// without one a held lock gives "".
using NumberLockWaiter = std::function<void()>;
void SetNumberLockWaiter(NumberLockWaiter waiter);
// True while the waiter runs; a claim made then does not start another.
bool IsNumberLockWaiterRunning();

}  // namespace vx
