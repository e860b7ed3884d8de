#pragma once
// The database steps of the main window's start-up.
#include <string>

#include "platform/odbc/answer.h"

class QWidget;

namespace vx {
struct DatabaseRef;

// Opens the main connection with the stored settings (no overrides).
bool ConnectMainDatabase(DatabaseRef& db);

// The value of one system_info item ("" when missing).
Answer<std::string> SystemInfoItem(DatabaseRef& db, const std::string& item);

// Fills the reminder list `提醒_超级框` of `window` with `statement`
// (picture 24); a failing query leaves it empty. False (the list as it was)
// when the database could not be reached.
bool FillReminderList(DatabaseRef& db, QWidget* window, const std::string& statement);

}  // namespace vx
