/*
 * Builds the four panel texts and fills the bar. It empties the bar, reads the company and the
 * role through StepReads, reads the server and the login from local files, and then appends the
 * panels in order. The result reports whether any database read was unreachable.
 */
#include "desktop/status_bar.h"

#include <QStatusBar>

#include "platform/ui/status_panels.h"
#include "shared/local_files.h"
#include "shared/sql_operations.h"

namespace vx {

std::vector<StatusPanelContent> StatusPanelTexts(const std::string& company,
                                              const std::string& server, const std::string& role,
                                              const std::string& login) {
  return {{" 企业名称:" + company, 298},
          {"服务器:" + server, 168},
          {"角色策略:" + role, 130},
          {"登陆帐号:" + login, -1}};
}

bool FillStatusBar(DatabaseRef& db, QStatusBar* bar) {
  if (!bar) return true;
  // The count is read once: each removal takes the first panel.
  const int count = StatusPanelCount(bar);
  for (int i = 0; i < count; ++i) RemoveStatusPanel(bar, 0);

  StepReads reads;
  // reads.take puts "" in place of a failed read and records an unreachable database, which the
  // return value reports.
  const std::string company = reads.take(SelectFieldByKey(db, "system_info", "项目值", "项目", "企业名称"), "");
  const std::string server = ReadConnectionFile();
  const std::string role = reads.take(UserRole(db, ReadUserInfoFile()), "");
  const std::string login = ReadUserInfoFile();
  for (const StatusPanelContent& panel : StatusPanelTexts(company, server, role, login))
    AppendStatusPanel(bar, panel.text, panel.width);
  return !reads.unreachable();
}

}  // namespace vx
