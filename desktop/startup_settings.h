#pragma once
// Settings the start-up reads from the ini files of the program folder.
#include <string>

namespace vx {

// systeminfo.ini [erpvexto] txs (default "10"): the text of the reminder count box.
std::string ReminderRowsText();

// sysset.ini [vextoraset] nostepwin: whether the beginner's wizard runs at this
// start. "Y": no; "N": yes, every time; anything else (also missing): the key
// is written as "Y" and the wizard runs this once.
bool WizardRunsAtStart();

// The reminders of `login` (only the unread ones unless `unreadOnly` is
// false), lowest ID first, at most `rowsText` rows when that is a whole
// non-negative number; any other text means no limit and never reaches the
// statement.
std::string ReminderListStatement(const std::string& login, const std::string& rowsText,
                                  bool unreadOnly = true);

}  // namespace vx
