#include "inpatient/document_numbering.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "inpatient/module_globals.h"
#include "inpatient/record_access.h"
#include "platform/odbc/odbc_connection.h"
#include "platform/odbc/odbc_result.h"
#include "shared/local_files.h"
#include "shared/messages.h"
#include "shared/number_text.h"
#include "shared/outage.h"
#include "shared/sql_operations.h"
#include "shared/sql_text.h"
#include "shared/write_action.h"

namespace vx {
namespace {

// ---- UTF-8 characters (rule texts may hold any character)

std::vector<std::string> Characters(const std::string& text) {
  std::vector<std::string> out;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    if (i + n > text.size()) n = text.size() - i;
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}

std::string TwoDigits(int value) {
  const int v = value % 100;
  return std::string(1, static_cast<char>('0' + v / 10)) + static_cast<char>('0' + v % 10);
}

std::string MonthOrDayPart(const std::string& flag, int current) {
  const std::string text = flag == "Y" ? std::to_string(current) : flag;
  return Characters(text).size() == 1 ? "0" + text : text;
}

// ---- seams

NumberingWait& WaitOverride() {
  static NumberingWait wait;
  return wait;
}

std::mt19937& Generator() {
  static std::mt19937 generator{std::random_device{}()};
  return generator;
}

void Wait(int milliseconds) {
  if (WaitOverride()) {
    WaitOverride()(milliseconds);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

NumberLockWaiter& Waiter() {
  static NumberLockWaiter waiter;
  return waiter;
}

bool g_waiterRunning = false;
NumberLockOutcome g_lastOutcome = NumberLockOutcome::Taken;
// The number the last successful claim built, with its serial, and the lock
// time the last lock taken wrote.
ClaimedNumber g_lastClaim;
std::string g_lastLockTime;

// ---- lock times to the millisecond

std::string MillisecondText(long long ms) {
  const long long seconds = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
  const long long fraction = ms - seconds * 1000;
  std::string digits = std::to_string(fraction);
  return DateTimeText(DateTimeFromSeconds(seconds)) + "." + std::string(3 - digits.size(), '0') +
         digits;
}

// ---- serial rows

struct SerialRow {
  std::string table;
  std::string condition;
};

SerialRow SerialRowOf(const std::string& formName, const std::string& groupKey) {
  if (groupKey.empty())
    return {"setup_biaodan", "[表单名称]=" + Quote(formName)};
  return {"setup_biaodan_z", "[业务名称]=" + Quote(formName) + " and [分组号]=" + Quote(groupKey)};
}

// The condition that a text column still holds `seen`; a NULL counts as "".
std::string StillHolds(const std::string& column, const std::string& seen) {
  if (seen.empty()) return "([" + column + "]='' or [" + column + "] is null)";
  return "[" + column + "]=" + Quote(seen);
}

// The serial after `seen`: one more, a plain whole number ("1" when `seen`
// is too large to count on).
std::string NextSerial(const std::string& seen) {
  const double value = std::trunc(TextToNumber(seen) + 1);
  return std::isfinite(value) ? PlainNumberText(value) : "1";
}

// The group key (the group without its final ".") of the user's role.
Answer<std::string> GroupKey(DatabaseRef& db, const std::string& formName) {
  return RoleNumberGroup(db, formName).map([](const std::string& group) {
    std::string prefix = NumberGroupPrefix(group);
    if (!prefix.empty()) prefix.pop_back();
    return prefix;
  });
}

}  // namespace

// ---- composing

std::string NumberYearPart(const std::string& flag, const DateTime& today) {
  if (flag == "Y") return TwoDigits(today.year);
  const std::vector<std::string> chars = Characters(flag);
  std::string out;
  for (size_t i = chars.size() > 2 ? chars.size() - 2 : 0; i < chars.size(); ++i) out += chars[i];
  return out;
}

std::string NumberMonthPart(const std::string& flag, const DateTime& today) {
  return MonthOrDayPart(flag, today.month);
}

std::string NumberDayPart(const std::string& flag, const DateTime& today) {
  return MonthOrDayPart(flag, today.day);
}

std::string PadSerial(const std::string& serial, int width) {
  const size_t length = Characters(serial).size();
  if (width <= 0 || length >= static_cast<size_t>(width)) return serial;
  return std::string(static_cast<size_t>(width) - length, '0') + serial;
}

std::string NumberGroupPrefix(const std::string& storedGroup) {
  if (storedGroup.empty() || storedGroup == ".") return "";
  if (storedGroup.back() == '.') return storedGroup;
  return storedGroup + ".";
}

std::string ComposeDocumentNumber(const std::string& groupPrefix, const DocumentNumberRule& rule,
                                  const std::string& serial, const DateTime& today) {
  return groupPrefix + rule.prefix + NumberYearPart(rule.year, today) +
         NumberMonthPart(rule.month, today) + NumberDayPart(rule.day, today) +
         PadSerial(serial, rule.serialWidth);
}

// ---- reading the rule

Answer<std::optional<DocumentNumberRule>> ReadNumberRule(DatabaseRef& db, const std::string& formName) {
  QueryResult result =
      RunQuery(db, "select * from setup_biaodan where [表单名称]=" + Quote(formName) + ";", 1);
  if (result.unreachable()) return Answer<std::optional<DocumentNumberRule>>::Unreachable();
  if (!result.ok() || result.atEnd()) return std::optional<DocumentNumberRule>();
  DocumentNumberRule rule;
  rule.prefix = result.text("码头");
  rule.year = result.text("年");
  rule.month = result.text("月");
  rule.day = result.text("日");
  // A width is a whole number of digits; the widest serial that makes sense
  // is far below this bound, which only keeps a wild value from padding
  // without end.
  const double width = TextToNumber(result.text("流水位数"));
  rule.serialWidth = std::isfinite(width) && width > 0 ? static_cast<int>(std::min(width, 64.0)) : 0;
  rule.serial = result.text("流水");
  return std::optional<DocumentNumberRule>(rule);
}

Answer<std::string> RoleNumberGroup(DatabaseRef& db, const std::string& formName) {
  return RoleNumberGroup(db, formName, ReadUserInfoFile());
}

Answer<std::string> RoleNumberGroup(DatabaseRef& db, const std::string& formName, const std::string& login) {
  const Answer<std::string> role = UserRole(db, login);
  if (role.unreachable()) return role;
  if (role.value() == kAdministratorRoleName) return std::string();
  return SelectField(db, "setup_biaodan_z_js", "分组号",
                     "[角色策略]=" + Quote(role.value()) + " and [业务名称]=" + Quote(formName));
}

// ---- the number lock

Answer<std::string> ReadNumberLockTime(DatabaseRef& db, const std::string& formName) {
  return SelectFieldByKey(db, "setup_biaodan", "获取时间", "表单名称", formName);
}

std::optional<long long> LockTimeMilliseconds(const std::string& text) {
  const std::optional<DateTime> t = ParseDateText(text);
  if (!t) return std::nullopt;
  long long ms = SecondsSinceEpoch(*t) * 1000LL;
  const size_t first = text.find(':');
  const size_t second = first == std::string::npos ? first : text.find(':', first + 1);
  if (second != std::string::npos) {
    size_t i = second + 1;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    if (i < text.size() && text[i] == '.') {
      long long scale = 100;
      for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, scale /= 10)
        ms += (text[i] - '0') * scale;
    }
  }
  return ms;
}

bool IsNumberLockHeld(const std::string& lockTimeText, const std::string& nowText) {
  const std::optional<long long> lockTime = LockTimeMilliseconds(lockTimeText);
  const std::optional<long long> now = LockTimeMilliseconds(nowText);
  if (!lockTime || !now) return false;
  const long long elapsed = *now - *lockTime;
  constexpr long long lease = kNumberLockSeconds * 1000LL;
  return elapsed < lease && elapsed > -lease;
}

bool IsNumberLockHeld(const std::string& lockTimeText, const DateTime& now) {
  return IsNumberLockHeld(lockTimeText, DateTimeText(now));
}

Answer<std::string> ServerLockTime(DatabaseRef& db) {
  QueryResult result = RunQuery(db, "select now(3)", 1);
  if (result.unreachable()) return Answer<std::string>::Unreachable();
  if (!result.ok() || result.atEnd()) return std::string();
  const std::optional<long long> ms = LockTimeMilliseconds(result.text(size_t{0}));
  return ms ? MillisecondText(*ms) : std::string();
}

bool WriteNumberLock(DatabaseRef& db, const std::string& formName, const std::string& login,
                     const std::string& nowText, const std::string& seenLockTime) {
  if (!UpdateRecords(db, "setup_biaodan",
                     "[当前获取帐号]=" + Quote(login) + ",[获取时间]=" + Quote(nowText),
                     "[表单名称]=" + Quote(formName) + " and " +
                         StillHolds("获取时间", seenLockTime)))
    return false;
  return LastAffectedRows(db) == 1;
}

bool WriteNumberLock(DatabaseRef& db, const std::string& formName, const std::string& login,
                     const DateTime& now, const std::string& seenLockTime) {
  return WriteNumberLock(db, formName, login, DateTimeText(now), seenLockTime);
}

NumberLockOutcome TakeNumberLock(DatabaseRef& db, const std::string& formName,
                                 const std::string& login) {
  const Answer<std::string> serverNow = ServerLockTime(db);
  if (serverNow.unreachable()) return NumberLockOutcome::Unreachable;
  const std::string now = serverNow.value();
  if (now.empty()) return NumberLockOutcome::NoServerTime;
  // Workstations that claim at the same moment spread out, so that the
  // first writer's time is usually seen by the others before they write.
  Wait(NumberingRandom(1, 200));
  const Answer<std::string> lockTime = ReadNumberLockTime(db, formName);
  if (lockTime.unreachable()) return NumberLockOutcome::Unreachable;
  const std::string seen = lockTime.value();
  if (IsNumberLockHeld(seen, now)) return NumberLockOutcome::Held;
  if (WriteNumberLock(db, formName, login, now, seen)) {
    g_lastLockTime = now;
    return NumberLockOutcome::Taken;
  }
  if (LastAffectedRows(db) != 0) return NumberLockOutcome::WriteFailed;
  // Nothing changed: another claim wrote the lock after our read, unless the
  // form has no row at all; waiting for that would never end.
  const Answer<std::optional<DocumentNumberRule>> rule = ReadNumberRule(db, formName);
  if (rule.unreachable()) return NumberLockOutcome::Unreachable;
  return rule.value() ? NumberLockOutcome::Held : NumberLockOutcome::NoForm;
}

// ---- numbers

Answer<std::string> NextDocumentNumber(DatabaseRef& db, const std::string& formName, int claim) {
  ModuleGlobals& g = Globals();
  g.numberRetry.database = &db;
  // A claim tells an outage itself (it is part of a save, which then ends);
  // a preview leaves that to its caller.
  auto unreachable = [claim] {
    if (claim != 0) TellDatabaseUnreachable();
    return Answer<std::string>::Unreachable();
  };
  // The login takes the lock and names the role's group: read once.
  const std::string login = ReadUserInfoFile();
  if (claim != 0) {
    const NumberLockOutcome lock = TakeNumberLock(db, formName, login);
    g_lastOutcome = lock;
    if (lock == NumberLockOutcome::Unreachable) return unreachable();
    if (lock == NumberLockOutcome::NoServerTime) {
      // Claiming anyway could hand out a number another workstation holds.
      ShowMessage("您好，无法读取数据库服务器的时间，不能获取单据号！谢谢！");
      return std::string();
    }
    if (lock == NumberLockOutcome::WriteFailed) return std::string();
    if (lock == NumberLockOutcome::Held) {
      g.numberRetry.formName = formName;
      g.numberRetry.result.clear();
      if (!g_waiterRunning && Waiter()) {
        g_waiterRunning = true;
        NumberLockWaiter waiter = Waiter();
        waiter();
        g_waiterRunning = false;
      }
      return Globals().numberRetry.result;
    }
  }

  const Answer<std::optional<DocumentNumberRule>> rule = ReadNumberRule(db, formName);
  if (rule.unreachable()) return unreachable();
  const DateTime today = LocalDateTimeNow();
  const Answer<std::string> storedGroup = RoleNumberGroup(db, formName, login);
  if (storedGroup.unreachable()) return unreachable();
  const std::string group = NumberGroupPrefix(storedGroup.value());
  ClaimedNumber built;
  const DocumentNumberRule shown = rule.value().value_or(DocumentNumberRule{});
  built.serial = shown.serial;
  if (!group.empty()) {
    built.groupKey = group.substr(0, group.size() - 1);
    const SerialRow row = SerialRowOf(formName, built.groupKey);
    QueryResult serialRow =
        RunQuery(db, "select * from " + row.table + " where " + row.condition + ";", 1);
    if (serialRow.unreachable()) return unreachable();
    built.hasSerialRow = serialRow.ok() && !serialRow.atEnd();
    built.serial = built.hasSerialRow ? serialRow.text("流水") : std::string();
  }
  built.number = ComposeDocumentNumber(group, shown, built.serial, today);
  built.lockTime = g_lastLockTime;
  if (claim != 0) g_lastClaim = built;
  return built.number;
}

std::optional<ClaimedNumber> ClaimDocumentNumber(DatabaseRef& db, const std::string& formName) {
  g_lastClaim = ClaimedNumber();
  // An outage has been told by the claim.
  const std::string number = NextDocumentNumber(db, formName, 1).valueOr("");
  // The claim that built the number may have been the countdown's retry;
  // its serial is the one recorded last.
  if (number.empty() || g_lastClaim.number != number) return std::nullopt;
  return g_lastClaim;
}

SerialAdvance AdvanceClaimedSerial(DatabaseRef& db, const std::string& formName,
                                   const ClaimedNumber& claim) {
  if (!claim.hasSerialRow) return SerialAdvance::NoRow;
  if (CompareAndSetSerial(db, formName, claim.groupKey, claim.serial, NextSerial(claim.serial)))
    return SerialAdvance::Advanced;
  return LastAffectedRows(db) == 0 ? SerialAdvance::Moved : SerialAdvance::Failed;
}

bool CompareAndSetSerial(DatabaseRef& db, const std::string& formName,
                         const std::string& groupKey, const std::string& seen,
                         const std::string& next) {
  const SerialRow row = SerialRowOf(formName, groupKey);
  if (!UpdateRecords(db, row.table, "[流水]=" + Quote(next),
                     row.condition + " and " + StillHolds("流水", seen)))
    return false;
  return LastAffectedRows(db) == 1;
}

void CommitDocumentSerial(DatabaseRef& db, const std::string& formName) {
  // Nothing is advanced from what could not be read.
  const Answer<std::string> group = GroupKey(db, formName);
  if (group.unreachable()) return;
  const std::string key = group.value();
  const SerialRow row = SerialRowOf(formName, key);
  for (int attempt = 0; attempt < kSerialCommitAttempts; ++attempt) {
    QueryResult result = RunQuery(db, "select * from " + row.table + " where " + row.condition + ";", 1);
    if (result.unreachable() || !result.ok() || result.atEnd()) return;
    const std::string seen = result.text("流水");
    if (CompareAndSetSerial(db, formName, key, seen, NextSerial(seen))) return;
    if (LastAffectedRows(db) != 0) return;  // the write failed (already reported)
  }
}

namespace {

// Whether the row `id` of the form's table holds `number`: the document a
// save inserted under that number is stored.
StoredLook DocumentRowStored(DatabaseRef& db, const std::string& formName, const std::string& numberColumn,
                             const std::string& number, long long id) {
  const Answer<std::string> table = FormTable(db, formName);
  if (table.unreachable()) return StoredLook::Unreachable;
  if (table.value().empty() || !IsSafeIdentifier(numberColumn) || id <= 0) return StoredLook::Failed;
  const QueryResult counted =
      RunQuery(db, "select count(*) from " + table.value() + " where [ID]=" + std::to_string(id) + " and [" +
                       numberColumn + "]=" + Quote(number), 1);
  if (const std::optional<StoredLook> notRead = LookNotRead(counted)) return *notRead;
  return !counted.atEnd() && ParseCount(counted.text(size_t{0})) == 1 ? StoredLook::Stored : StoredLook::NotStored;
}

}  // namespace

WriteStep InsertDocumentRow(DatabaseRef& db, const std::string& table, const std::string& values,
                            long long& documentId) {
  if (InsertRecord(db, table, values) != 1) return WriteStep::Fail();
  const std::optional<long long> id = LastInsertedId(db);
  documentId = id.value_or(0);
  if (id) return WriteStep::Keep();
  // A read that failed failed the transaction and is shown as such; one
  // that gave no row ID has nothing to show of its own.
  return TransactionFailed(db) ? WriteStep::Fail() : WriteStep::Refuse(kDocumentRowUnknownText);
}

std::optional<std::string> SaveWithClaimedNumber(DatabaseRef& db, const std::string& formName,
                                                 const std::string& numberColumn, const DocumentWrites& writes,
                                                 StoredCheck* unsettled) {
  for (int attempt = 0; attempt < kNumberClaimAttempts; ++attempt) {
    const std::optional<ClaimedNumber> claim = ClaimDocumentNumber(db, formName);
    // No number could be claimed (said so already): nothing is stored.
    if (!claim || claim->number.empty()) return std::nullopt;
    bool serialMoved = false;
    // The document is looked for by the row it was inserted in, which holds
    // its number: numbers of a group without its serial row repeat, and
    // another workstation's document of the same number is never taken for
    // this one.
    const auto id = std::make_shared<long long>(0);
    const StoredCheck stored = [&db, formName, numberColumn, number = claim->number, id] {
      return DocumentRowStored(db, formName, numberColumn, number, *id);
    };
    const WriteActionResult result = RunWriteAction(
        db,
        [&] {
          if (WriteStep written = writes(*claim, *id); !written.kept()) return written;
          switch (AdvanceClaimedSerial(db, formName, *claim)) {
            case SerialAdvance::Advanced:
            case SerialAdvance::NoRow:
              return WriteStep::Keep();
            case SerialAdvance::Moved:
              serialMoved = true;
              return WriteStep::Fail();
            case SerialAdvance::Failed:
              break;
          }
          return WriteStep::Fail();
        },
        stored);
    if (result == WriteActionResult::Committed) return claim->number;
    if (result == WriteActionResult::Unsettled && unsettled) *unsettled = stored;
    if (!serialMoved) return std::nullopt;
  }
  ShowMessage(kNumberTakenText);
  return std::nullopt;
}

// ---- seams

void SetNumberingWait(NumberingWait wait) { WaitOverride() = std::move(wait); }

void SeedNumberingRandom(unsigned seed) { Generator().seed(seed); }

int NumberingRandom(int low, int high) {
  std::uniform_int_distribution<int> distribution(low, high);
  return distribution(Generator());
}

NumberLockOutcome LastNumberLockOutcome() { return g_lastOutcome; }

void SetNumberLockWaiter(NumberLockWaiter waiter) { Waiter() = std::move(waiter); }

bool IsNumberLockWaiterRunning() { return g_waiterRunning; }

}  // namespace vx
