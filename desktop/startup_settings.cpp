/*
 * Reads start-up settings from the ini files in the program folder and builds the reminder list
 * query from the login name and the row-count text.
 */
#include "desktop/startup_settings.h"

#include "platform/os/ini_file.h"
#include "platform/os/program_folder.h"
#include "shared/settings.h"
#include "shared/sql_text.h"

namespace vx {

std::string ReminderRowsText() {
  return ReadSetting(ProgramPath("systeminfo.ini"), "erpvexto", "txs", "10");
}

bool WizardRunsAtStart() {
  const std::string path = ProgramPath("sysset.ini");
  const std::string value = ReadSetting(path, "vextoraset", "nostepwin", "");
  if (value == "Y") return false;
  if (value == "N") return true;
  // Once Y is written, later starts skip the wizard, so only this start runs it.
  IniWrite(path, "vextoraset", "nostepwin", "Y");
  return true;
}

std::string ReminderListStatement(const std::string& login, const std::string& rowsText,
                                  bool unreadOnly) {
  std::string sql =
      "select list_tx.* from list_tx,list_tx_js where list_tx.[提醒编号]=list_tx_js.[提醒编号] "
      "and list_tx_js.[提醒用户]=" +
      Quote(login) + (unreadOnly ? " and list_tx_js.[接收状态] <> 'Y'" : "") +
      " order by list_tx.[ID]";
  // A negative result from ParseCount adds no limit. For example, "10" appends " limit 10 offset
  // 0".
  const long long rows = ParseCount(rowsText);
  if (rows >= 0) sql += " limit " + std::to_string(rows) + " offset 0";
  return sql;
}

}  // namespace vx
