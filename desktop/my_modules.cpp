/*
 * Keeps each login's chosen modules in a two-field record table and builds the home page's module
 * list, report list and the chooser's check list. ReadRecentModules and SaveRecentModules are the
 * file's reader and writer here. ModulesOfferedToRole turns a role's query into name and identity
 * pairs, which FillModuleChooser and MayLaunchMyModule both use. The home-page lists are cleared
 * only after their data was read, so an unreadable file or an unreachable database leaves what was
 * shown.
 */
#include "desktop/my_modules.h"

#include <QListWidget>

#include "desktop/module_launcher.h"
#include "platform/odbc/odbc_result.h"
#include "platform/os/program_folder.h"
#include "platform/ui/list_view.h"
#include "shared/local_files.h"
#include "shared/login_name.h"
#include "shared/messages.h"
#include "shared/sql_operations.h"
#include "shared/sql_text.h"

namespace vx {
namespace {

constexpr const char* kNameField = "模块名称";
constexpr const char* kIdentityField = "模块身份证";

int FieldIndex(const std::vector<RecordField>& fields, const std::string& name) {
  // Returns the position of the first field with this name that is also a text field, or -1. A
  // field of the right name but another kind does not count.
  for (size_t i = 0; i < fields.size(); ++i)
    if (fields[i].name == name && fields[i].kind == DataValue::Text) return static_cast<int>(i);
  return -1;
}

bool IsRecentModuleTable(const std::vector<RecordField>& fields) {
  // Stricter than reading: saving needs exactly these two fields in this order, or it recreates
  // the file.
  return fields.size() == 2 && FieldIndex(fields, kNameField) == 0 &&
         FieldIndex(fields, kIdentityField) == 1;
}

}  // namespace

std::vector<RecordField> RecentModuleFields() {
  return {{kNameField, DataValue::Text, 512}, {kIdentityField, DataValue::Text, 512}};
}

std::optional<std::string> RecentModulesPath(const std::string& login) {
  // A login that IsUsableLoginName rejects gets no file, so its lists are not loaded and nothing
  // is saved.
  if (!IsUsableLoginName(login)) return std::nullopt;
  return ProgramPath("Recent/my_soft_" + login + ".dat");
}

std::optional<std::string> CurrentRecentModulesPath() {
  return RecentModulesPath(ReadUserInfoFile());
}

std::optional<std::vector<RecentModuleRecord>> ReadRecentModules(const std::string& path) {
  RecordTableContent content;
  // Any status other than Ok, such as a missing or unreadable file, gives nullopt.
  if (ReadRecordTable(path, std::nullopt, content) != DataFileStatus::Ok) return std::nullopt;
  const int name = FieldIndex(content.fields, kNameField);
  const int identity = FieldIndex(content.fields, kIdentityField);
  // The fields may sit in any order or among others, as long as both text fields exist.
  if (name < 0 || identity < 0) return std::nullopt;
  std::vector<RecentModuleRecord> records;
  for (const Record& r : content.records) {
    // A record whose value count differs from the field count is skipped, so it is never indexed
    // out of range.
    if (r.size() != content.fields.size()) continue;
    records.push_back({r[name].data, r[identity].data});
  }
  return records;
}

int CreateMyModuleFile(const std::string& path) {
  // A file that is there but cannot be read as this table is replaced: the
  // chooser is about to write the whole list anyway.
  if (CreateRecordTable(path, RecentModuleFields(), std::nullopt, /*replace=*/true) !=
      DataFileStatus::Ok) {
    ShowMessage("创建模块列表出错！");
    return 0;
  }
  return 1;
}

bool SaveRecentModules(const std::string& path, const std::vector<RecentModuleRecord>& records) {
  RecordTableContent content;
  const bool usable = ReadRecordTable(path, std::nullopt, content) == DataFileStatus::Ok &&
                      IsRecentModuleTable(content.fields);
  // An unusable file is first replaced by an empty one. If that fails, the message has already
  // been shown and nothing is written.
  if (!usable && CreateMyModuleFile(path) == 0) return false;
  std::vector<Record> rows;
  rows.reserve(records.size());
  for (const RecentModuleRecord& r : records)
    rows.push_back({{DataValue::Text, r.moduleName}, {DataValue::Text, r.identityCard}});
  // The whole record set is replaced, so the file ends up in the order of `records`.
  if (RewriteRecords(path, std::nullopt, rows) == DataFileStatus::Ok) return true;
  // The old list is kept; the user hears that the new one was not stored.
  ShowMessage("创建模块列表出错！");
  return false;
}

std::string ModuleChooserStatement(const std::string& role) {
  // The administrator gets every active module with all its columns. Other roles get only the two
  // columns the reader needs, joined to their rights through 模块编号.
  if (role == kAdministratorRole)
    return "select * from system_soft where [状态]='Y' order by [模块名称]";
  return "select system_soft.[模块身份证],system_soft.[模块名称] from system_soft,system_soft_limit "
         "where system_soft_limit.[角色策略]=" +
         Quote(role) +
         " and system_soft.[状态]='Y' and system_soft.[模块编号]=system_soft_limit.[模块编号] "
         "order by system_soft.[模块名称];";
}

Answer<std::vector<OfferedModule>> ModulesOfferedToRole(DatabaseRef& db, const std::string& role) {
  std::vector<OfferedModule> modules;
  QueryResult rows = RunQuery(db, ModuleChooserStatement(role));
  // Only an unreachable database is passed up. A failed query yields an empty list, so the role
  // simply sees no modules.
  if (rows.unreachable()) return Answer<std::vector<OfferedModule>>::Unreachable();
  if (!rows.ok()) return modules;
  // The identity card text becomes a whole number here, as the list rows store it.
  for (rows.moveFirst(); !rows.atEnd(); rows.moveNext())
    modules.push_back({rows.text("模块名称"), IdentityNumber(rows.text("模块身份证"))});
  return modules;
}

namespace {

// The modules offered to the signed-in user's role.
Answer<std::vector<OfferedModule>> ModulesOfferedToUser(DatabaseRef& db) {
  const Answer<std::string> role = CurrentUserRole(&db);
  if (role.unreachable()) return Answer<std::vector<OfferedModule>>::Unreachable();
  return ModulesOfferedToRole(db, role.value());
}

}  // namespace

Answer<bool> MayLaunchMyModule(DatabaseRef& db, const std::string& name, long long identity) {
  // The file may name modules the role no longer sees (or never did, when it
  // was edited by hand): those rows stay listed but open nothing.
  return ModulesOfferedToUser(db).map([&](const std::vector<OfferedModule>& offered) {
    // Both the name and the identity must match the same offered module.
    for (const OfferedModule& m : offered)
      if (m.name == name && m.identity == identity) return true;
    return false;
  });
}

std::string ReportListStatement(const std::string& role) {
  if (role == kAdministratorRole)
    return "select [模块身份证],[报表标题] from system_bb order by [报表标题];";
  return "select system_bb.[模块身份证],system_bb.[报表标题] from system_bb,system_limit_bb where "
         "system_bb.[报表编号]=system_limit_bb.[报表编号] and system_limit_bb.[角色策略]=" +
         Quote(role) + " order by system_bb.[报表标题];";
}

// The database is not used: the list comes from the file alone.
void LoadMyModules(DatabaseRef& /*db*/, ListView& list) {
  const std::optional<std::string> path = CurrentRecentModulesPath();
  if (!path) return;
  const std::optional<std::vector<RecentModuleRecord>> records = ReadRecentModules(*path);
  if (!records) return;
  // Cleared only once the file was read, so a missing file keeps the earlier rows.
  list.clearRows();
  for (const RecentModuleRecord& r : *records)
    list.setRowData(list.appendRow(r.moduleName, 0), IdentityNumber(r.identityCard));
}

bool LoadReportList(DatabaseRef& db, ListView& list) {
  // Read first: the list is cleared only for rows that were read.
  const Answer<std::string> role = CurrentUserRole(&db);
  // Returns before the list is touched, so it keeps its rows and the caller gets false.
  if (role.unreachable()) return false;
  QueryResult rows = RunQuery(db, ReportListStatement(role.value()));
  if (rows.unreachable()) return false;
  list.clearRows();
  // A failed query leaves the list empty but still counts as loaded.
  if (!rows.ok()) return true;
  for (rows.moveFirst(); !rows.atEnd(); rows.moveNext())
    list.setRowData(list.appendRow(rows.text("报表标题"), 0),
                    IdentityNumber(rows.text("模块身份证")));
  return true;
}

bool FillModuleChooser(DatabaseRef& db, QListWidget& list) {
  const Answer<std::vector<OfferedModule>> offered = ModulesOfferedToUser(db);
  if (offered.unreachable()) return false;
  for (const OfferedModule& m : offered.value()) {
    // The list owns each new item. The identity is kept as item data under Qt::UserRole.
    auto* item = new QListWidgetItem(QString::fromStdString(m.name), &list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    item->setData(Qt::UserRole, static_cast<qlonglong>(m.identity));
  }
  const std::optional<std::string> path = CurrentRecentModulesPath();
  // Without a usable login or file every item stays unticked. The list was still filled, so the
  // result is true.
  if (!path) return true;
  const std::optional<std::vector<RecentModuleRecord>> records = ReadRecentModules(*path);
  if (!records) return true;
  // Items are matched by name only: of two modules with one name, the first is ticked.
  for (const RecentModuleRecord& r : *records) {
    const QString name = QString::fromStdString(r.moduleName);
    for (int i = 0; i < list.count(); ++i) {
      if (list.item(i)->text() == name) {
        list.item(i)->setCheckState(Qt::Checked);
        break;
      }
    }
  }
  return true;
}

}  // namespace vx
