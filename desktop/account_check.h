#pragma once
// The account check: an account that is not active may not work, and an
// account works on one workstation at a time. Each run also writes a
// heartbeat (the server's time) that lets another workstation take the
// account over once this one has been silent for more than six minutes.
#include <string>

#include "platform/odbc/database_ref.h"
#include "shared/date_text.h"

namespace vx {

// The period of the repeated check (the timer `时钟3`).
inline constexpr int kSessionCheckPeriodMs = 300000;
// A holder silent for longer than this many minutes is taken over.
inline constexpr double kTakeOverMinutes = 6.0;

enum class SessionOutcome {
  Continue,         // the account may go on working here
  Locked,           // not active, no account row, or its state cannot be read
  OnlineElsewhere,  // another workstation holds it and is alive
  Unanswered,       // the database server is away: nothing is decided
};

// Minutes from a deciphered heartbeat text to the server's time. A text that
// is empty or not a date counts as the earliest date, so its holder is silent.
double MinutesSinceHeartbeat(const std::string& heartbeatText, const DateTime& serverNow);

// Stores the server's current time, enciphered, as the account's heartbeat.
// Without a readable server time nothing is written: the heartbeat is never
// the workstation's own clock.
void WriteHeartbeat(DatabaseRef& db, const std::string& login);

// The decision and the writes that go with it (heartbeat, take-over,
// registration) for `login` at the workstation `workstation`; ends nothing.
// A read that failed because the connection to the server is lost (and
// could not be opened again) is no answer: the outcome is Unanswered.
SessionOutcome EvaluateSession(DatabaseRef& db, const std::string& login,
                               const std::string& workstation);

// The message that ends the program for an outcome ("" for Continue).
std::string SessionEndMessage(SessionOutcome outcome, const std::string& login);

// The check at this workstation (its address toward the database server):
// returns when the account may go on or the server did not answer; otherwise
// shows the message (titled with the system display name) and ends the
// program with the error code.
void CheckSession(DatabaseRef& db, const std::string& login);

// The tick of `时钟3`: reads the login name again and checks it on the main
// connection. A tick that arrives while an earlier one still waits inside a
// nested loop (its message box) is skipped.
void SessionCheckTick();

}  // namespace vx
