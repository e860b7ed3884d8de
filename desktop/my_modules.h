#pragma once
// "我的模块" and "我的报表" of the console's home page. The modules a user
// picked are kept per login in the record table Recent/my_soft_<login>.dat of
// the program folder; the reports come from the database at every load. A
// module is offered (and launched from the list) only when the user's role
// may see it.
#include <optional>
#include <string>
#include <vector>

#include "platform/datafile/record_table.h"
#include "platform/odbc/answer.h"
#include "platform/odbc/database_ref.h"

class QListWidget;

namespace vx {

class ListView;

// One record of the recent-modules file.
struct RecentModuleRecord {
  std::string moduleName;    // 模块名称
  std::string identityCard;  // 模块身份证, decimal text
};

// The two text fields of the file (512 bytes each).
std::vector<RecordField> RecentModuleFields();

// The file of `login`; nullopt for a login that a path could misread.
std::optional<std::string> RecentModulesPath(const std::string& login);
// The file of the signed-in user (lib/userinfo.dat).
std::optional<std::string> CurrentRecentModulesPath();

// The records in their order; nullopt when the file is missing or is no
// recent-modules table.
std::optional<std::vector<RecentModuleRecord>> ReadRecentModules(const std::string& path);

// Makes an empty recent-modules file at `path` (replacing an unreadable one):
// 1, or "创建模块列表出错！" and 0.
int CreateMyModuleFile(const std::string& path);

// Replaces the records of the file at `path`, creating the file first when it
// cannot be read. False, with "创建模块列表出错！", when nothing could be saved
// (an old file is then kept as it was).
bool SaveRecentModules(const std::string& path, const std::vector<RecentModuleRecord>& records);

// The modules a role may see: every active one for the administrator, else
// those its 角色策略 rows allow; by module name.
struct OfferedModule {
  std::string name;
  long long identity = 0;
};
std::string ModuleChooserStatement(const std::string& role);
// Unreachable when the database could not be reached (as the next).
Answer<std::vector<OfferedModule>> ModulesOfferedToRole(DatabaseRef& db, const std::string& role);
// Whether the signed-in user's role may see the module of this list row.
Answer<bool> MayLaunchMyModule(DatabaseRef& db, const std::string& name, long long identity);

// The reports a role may open, by title.
std::string ReportListStatement(const std::string& role);

// Fills `list` from the signed-in user's file (rows: name, picture 0, the
// identity card as data); a file that cannot be read leaves the list as it is.
void LoadMyModules(DatabaseRef& db, ListView& list);
// Fills `list` with the reports of the user's role; a failed query leaves it
// empty. False when the database could not be reached: the list keeps what
// it showed.
bool LoadReportList(DatabaseRef& db, ListView& list);
// Fills the chooser's check list with the modules offered to the user's role
// and ticks, for each record of the user's file, the first item of its name;
// false (nothing listed) when the database could not be reached.
bool FillModuleChooser(DatabaseRef& db, QListWidget& list);

}  // namespace vx
