/*
 * Decides whether the signed-in account may keep working on this workstation, and records that
 * claim in the database. EvaluateSession reads the account state from system_password and the
 * online mark from system_user_zt. It then lets the session continue, refreshing the heartbeat and
 * registering this workstation when needed, or reports a lock or a live holder elsewhere; a read
 * that cannot reach the server yields Unanswered. CheckSession turns a refusal into a message and
 * an end of the program, and SessionCheckTick runs that check on the main connection. Workstation
 * and heartbeat texts are stored enciphered with the key from the security settings.
 */
#include "desktop/account_check.h"

#include <limits>

#include "desktop/shell_globals.h"
#include "platform/os/end_program.h"
#include "platform/os/host_address.h"
#include "shared/local_files.h"
#include "shared/messages.h"
#include "shared/settings.h"
#include "shared/sql_operations.h"
#include "shared/sql_text.h"
#include "shared/text_cipher.h"

namespace vx {
namespace {

// Margin used when comparing the minutes since the heartbeat with kTakeOverMinutes, so a holder
// silent for exactly six minutes is not taken over.
constexpr double kTolerance = 1e-07;

std::string Enciphered(const std::string& plain) {
  // When encryption fails, "" is stored instead.
  return EncryptText(plain, LoadSecuritySettings().cipherKey).value_or("");
}

std::string LoginCondition(const std::string& login) { return "[登陆名]=" + Quote(login); }
std::string AccountCondition(const std::string& login) { return "[帐号]=" + Quote(login); }
std::string OnlineCondition(const std::string& login) {
  return AccountCondition(login) + " and [是否在线]='Y'";
}

// Registers this workstation as the holder of the sign-on.
void RegisterHere(DatabaseRef& db, const std::string& login, const std::string& workstation) {
  UpdateMarks(db, "system_user_zt", "[是否在线]='Y',[备注]=" + Quote(Enciphered(workstation)),
              AccountCondition(login));
}

}  // namespace

double MinutesSinceHeartbeat(const std::string& heartbeatText, const DateTime& serverNow) {
  const std::optional<DateTime> beat = ParseDateText(heartbeatText);
  // The largest double always exceeds the take-over limit, so a heartbeat that can't be read lets
  // the account be taken over.
  if (!beat) return std::numeric_limits<double>::max();
  // Example: a beat at 10:00:00 and a server time of 10:07:30 are 450 seconds apart, which is 7.5
  // minutes.
  return static_cast<double>(SecondsSinceEpoch(serverNow) - SecondsSinceEpoch(*beat)) / 60.0;
}

void WriteHeartbeat(DatabaseRef& db, const std::string& login) {
  const Answer<std::optional<DateTime>> now = ServerDateTime(db, 0);
  // No time read, no heartbeat (the outage is told by the mark's own failure
  // the next time one is written).
  if (now.unreachable() || !now.value()) return;
  UpdateMarks(db, "system_password", "[上次获取时间]=" + Quote(Enciphered(DateTimeText(*now.value()))),
              LoginCondition(login));
}

SessionOutcome EvaluateSession(DatabaseRef& db, const std::string& login,
                               const std::string& workstation) {
  // Each read is taken as an answer only when the server gave it: a missing
  // row or a failed query reads as "" (the state then counts as locked), but
  // a read that could not reach the server decides nothing.
  const Answer<std::string> status = SelectField(db, "system_password", "帐号状态", LoginCondition(login));
  if (status.unreachable()) return SessionOutcome::Unanswered;
  if (status.value() != "正常") return SessionOutcome::Locked;

  const std::string key = LoadSecuritySettings().cipherKey;
  const Answer<int> online = RecordExists(db, "system_user_zt", OnlineCondition(login));
  if (online.unreachable()) return SessionOutcome::Unanswered;
  if (online.value()) {
    const Answer<std::string> holder = SelectField(db, "system_user_zt", "备注", OnlineCondition(login));
    if (holder.unreachable()) return SessionOutcome::Unanswered;
    std::string holderText = holder.value();
    // This workstation already holds the account, so the heartbeat is refreshed and work goes on.
    if (DecryptText(holderText, key) == workstation) {
      WriteHeartbeat(db, login);
      return SessionOutcome::Continue;
    }
    const Answer<std::string> beat = SelectField(db, "system_password", "上次获取时间", LoginCondition(login));
    const Answer<std::optional<DateTime>> now = ServerDateTime(db, 0);
    if (beat.unreachable() || now.unreachable()) return SessionOutcome::Unanswered;
    std::string beatText = beat.value();
    // Without the server's time the holder cannot be shown to be silent; it
    // keeps the account.
    if (!now.value() ||
        !(MinutesSinceHeartbeat(DecryptText(beatText, key), *now.value()) - kTakeOverMinutes > kTolerance))
      return SessionOutcome::OnlineElsewhere;
    WriteHeartbeat(db, login);
    RegisterHere(db, login, workstation);
    return SessionOutcome::Continue;
  }

  // Nobody holds the account online. The heartbeat is written first; then the account's existing
  // row is marked with this workstation, or a new row is inserted when the account has none.
  WriteHeartbeat(db, login);
  const Answer<int> known = RecordExists(db, "system_user_zt", AccountCondition(login));
  if (known.unreachable()) return SessionOutcome::Unanswered;
  if (known.value())
    RegisterHere(db, login, workstation);
  else
    InsertRecord(db, "system_user_zt",
                 "([帐号],[是否在线],[备注]) values (" + Quote(login) + ",'Y'," +
                     Quote(Enciphered(workstation)) + ")");
  return SessionOutcome::Continue;
}

std::string SessionEndMessage(SessionOutcome outcome, const std::string& login) {
  switch (outcome) {
    case SessionOutcome::Continue:
    // Unanswered ends nothing, so it has no message.
    case SessionOutcome::Unanswered: return "";
    case SessionOutcome::Locked: return "对不起，您的帐号已被锁定，谢谢！";
    case SessionOutcome::OnlineElsewhere:
      return "对不起，您的帐号[" + login + "]已在线，不能重复登录，谢谢！";
  }
  // Reached only for a value outside the listed enumerators.
  return "";
}

void CheckSession(DatabaseRef& db, const std::string& login) {
  const std::string workstation = WorkstationAddress(ReadConnectionFile());
  const SessionOutcome outcome = EvaluateSession(db, login, workstation);
  // Both of these outcomes return without a message; only Locked and OnlineElsewhere end the
  // program.
  if (outcome == SessionOutcome::Continue || outcome == SessionOutcome::Unanswered) return;
  ShowMessage(SessionEndMessage(outcome, login));
  EndProgram(kExitError);
}

void SessionCheckTick() {
  // Keeps a second tick out while CheckSession still waits in its message box. A tick with no main
  // database does nothing.
  static bool running = false;
  if (running || !Shell().mainDatabase) return;
  running = true;
  CheckSession(*Shell().mainDatabase, ReadUserInfoFile());
  running = false;
}

}  // namespace vx
