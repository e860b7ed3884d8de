/*
 * Builds the main window's two database trees and the SQL statements they are built from.
 * BuildBusinessTree groups the role's active modules under their main module and a fixed list of
 * sub-groups. BuildManagementTree fills six fixed roots in a scratch tree through the Add*Nodes
 * functions, which find their root by pre-order position, and moves the roots over only when every
 * read reached the database. Each item keeps its picture number, and its identity card as a number
 * where given, as item data for the handlers and the launcher. The administrator sees every active
 * row; other roles see only rows joined to their 角色策略 or 权限策略.
 */
#include "desktop/navigation_trees.h"

#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <cmath>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "desktop/module_launcher.h"
#include "desktop/splash_window.h"
#include "platform/odbc/odbc_result.h"
#include "shared/number_text.h"
#include "shared/sql_operations.h"
#include "shared/sql_text.h"

namespace vx {
namespace {

bool IsAdministrator(const std::string& role) { return role == kAdministratorRole; }

QTreeWidgetItem* NewItem(const std::string& text, int picture,
                         std::optional<qlonglong> data = std::nullopt) {
  auto* item = new QTreeWidgetItem(QStringList(QString::fromStdString(text)));
  // The picture picks a resource icon by a two-digit number: picture 6 gives tree_06.png, and
  // picture 0 gives tree_00.png.
  item->setIcon(0, QIcon(QStringLiteral(":/forms/images/tree_%1.png").arg(picture, 2, 10,
                                                                          QLatin1Char('0'))));
  // The number itself is also kept under kTreePictureRole.
  item->setData(0, kTreePictureRole, picture);
  // Without an identity no Qt::UserRole data is set, so the item later reads as 0.
  if (data) item->setData(0, Qt::UserRole, *data);
  return item;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  // Every separator closes a part: "a|b" gives "a" and "b", "a|" gives "a" and "", and "" gives a
  // single empty part.
  for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
    parts.push_back(text.substr(start, at - start));
  parts.push_back(text.substr(start));
  return parts;
}

// Appends one child per row of `statement`: text from `textColumn`, the
// identity card from `idColumn` when given. False when the database could
// not be reached.
bool AddRows(DatabaseRef& db, QTreeWidgetItem* parent, const std::string& statement,
             const char* textColumn, const char* idColumn, int picture) {
  // A missing parent adds nothing but is not a failure.
  if (!parent) return true;
  QueryResult rows = RunQuery(db, statement);
  if (rows.unreachable()) return false;
  // A failed query adds no children and still counts as done.
  if (!rows.ok()) return true;
  QList<QTreeWidgetItem*> children;
  for (rows.moveFirst(); !rows.atEnd(); rows.moveNext()) {
    std::optional<qlonglong> data;
    if (idColumn) data = IdentityNumber(rows.text(idColumn));
    children.append(NewItem(rows.text(textColumn), picture, data));
  }
  // The children are added as one batch, after every row was read.
  parent->addChildren(children);
  return true;
}

struct ModuleRow {
  std::string name;
  std::string mainModule;
  // The 标 column, cut to a whole number; it picks the sub-group.
  double subGroup = 0;
  qlonglong identity = 0;
};

}  // namespace

std::string BusinessTreeStatement(const std::string& role) {
  // Rows come sorted by 主模块编号 and then 顺序. That fixes both the order of the main modules and the
  // order of the leaves in each group.
  if (IsAdministrator(role))
    return "select * from system_soft where [状态]='Y' order by [主模块编号],[顺序];";
  return "select system_soft.* from system_soft,system_soft_limit where "
         "system_soft.[模块编号]=system_soft_limit.[模块编号] and system_soft_limit.[角色策略]=" +
         Quote(role) +
         " and system_soft.[状态]='Y' order by system_soft.[主模块编号],system_soft.[顺序];";
}

std::string ObjectNodesStatement(const std::string& role) {
  if (IsAdministrator(role)) return "select * from system_dx where [状态]='Y' order by [序号];";
  // Non-administrators get the objects their 权限策略 allows in guize_cl, matched on the object name.
  return "select system_dx.* from guize_cl,system_dx where guize_cl.[权限策略]=" + Quote(role) +
         " and guize_cl.[对象类型]=system_dx.[对象名称] and system_dx.[状态]='Y' order by "
         "system_dx.[序号];";
}

std::string FormNodesStatement(const std::string& role) {
  if (IsAdministrator(role))
    return "select * from setup_biaodan where [显示状态]='Y' order by [表单名称],[序号];";
  return "select setup_biaodan.* from guize_cl_yw ,setup_biaodan where guize_cl_yw.[角色]=" +
         Quote(role) +
         " and setup_biaodan.[表单名称]=guize_cl_yw.[业务名称] and setup_biaodan.[显示状态]='Y' "
         "order by setup_biaodan.[表单名称],setup_biaodan.[序号];";
}

std::string GroupModulesStatement(const std::string& group, const std::string& role) {
  if (IsAdministrator(role))
    return "select * from system_soft where [主模块名称]=" + Quote(group) +
           " and [状态]='Y' order by [主模块编号],[顺序];";
  return "select system_soft.* from system_soft,system_soft_limit where "
         "system_soft.[主模块名称]=" +
         Quote(group) +
         " and system_soft.[模块编号]=system_soft_limit.[模块编号] and "
         "system_soft_limit.[角色策略]=" +
         Quote(role) +
         " and system_soft.[状态]='Y' order by system_soft.[主模块编号],system_soft.[顺序];";
}

// Lists every report type found, with no role filter. The reports under each type are filtered by
// role when it is opened.
std::string ReportTypesStatement() { return "select distinct [报表类型] from system_bb"; }

std::string BaseReportsStatement() {
  // Base reports have no role filter; BuildManagementTree adds them only for the administrator.
  return "select [模块身份证],[报表标题],[顺序] from system_jcbb order by [顺序];";
}

std::string ReportsOfTypeStatement(const std::string& type, const std::string& role) {
  // kAllReportsType lists every report the role may open, instead of the reports of one type.
  const bool all = type == kAllReportsType;
  if (IsAdministrator(role)) {
    if (all) return "select [模块身份证],[报表标题] from system_bb order by [报表标题]";
    return "select [模块身份证],[报表标题] from system_bb where system_bb.[报表类型]=" +
           Quote(type) + " order by [报表标题];";
  }
  std::string statement =
      "select system_bb.[模块身份证],system_bb.[报表标题] from system_bb,system_limit_bb where "
      "system_bb.[报表编号]=system_limit_bb.[报表编号] and system_limit_bb.[角色策略]=" +
      Quote(role);
  if (!all) statement += " and system_bb.[报表类型]=" + Quote(type);
  return statement + " order by system_bb.[报表标题];";
}

std::string FormDisplayName(const std::string& formName) {
  static const std::string kSheet = "单";
  std::string name = formName;
  // A trailing "单" is dropped before "业务管理" is added, so "采购单" and "采购" both give "采购业务管理".
  if (name.size() >= kSheet.size() &&
      name.compare(name.size() - kSheet.size(), kSheet.size(), kSheet) == 0)
    name.erase(name.size() - kSheet.size());
  return name + "业务管理";
}

Answer<std::string> CountDocumentsOfDay(DatabaseRef& db, const std::string& table,
                                        const std::string& dateColumn, const DateTime& day) {
  // Names that are not plain identifiers are never put into the statement. The count is then the
  // empty text.
  if (!IsSafeIdentifier(table) || !IsSafeIdentifier(dateColumn)) return std::string();
  // Date texts are written without leading zeros, but rows written by other
  // tools may carry them or a time of day: the server only narrows the rows
  // to those that begin like the day in any of its spellings, and the dates
  // are compared here.
  auto spellings = [](int part) {
    std::vector<std::string> out{std::to_string(part)};
    // Month 3 gives "3" and "03"; month 11 gives only "11".
    if (part < 10) out.push_back("0" + std::to_string(part));
    return out;
  };
  const std::string column = "[" + dateColumn + "]";
  std::string condition;
  // Builds up to four prefixes, each with its own like clause. Month 3 and day 7 give year-3-7,
  // year-3-07, year-03-7 and year-03-07.
  for (const std::string& month : spellings(day.month))
    for (const std::string& date : spellings(day.day)) {
      const std::string prefix = std::to_string(day.year) + "-" + month + "-" + date;
      if (!condition.empty()) condition += " or ";
      // The prefix is escaped so it matches literally, and "%" then lets any time of day follow.
      condition += column + " like " + Quote(EscapeLike(prefix) + "%") + kLikeEscapeClause;
    }
  QueryResult rows = RunQuery(db, "select " + column + " from " + table + " where " + condition);
  if (rows.unreachable()) return Answer<std::string>::Unreachable();
  if (!rows.ok()) return std::string();
  long long count = 0;
  for (rows.moveFirst(); !rows.atEnd(); rows.moveNext()) {
    // Prefix matching is too wide, since day 1 also matches day 12. Each row is therefore parsed,
    // and only the exact day counts; a text that does not parse is not counted.
    const std::optional<DateTime> date = ParseDateText(rows.text(size_t{0}));
    if (date && date->year == day.year && date->month == day.month && date->day == day.day)
      ++count;
  }
  // Returned as text, ready to stand in parentheses after the node name.
  return std::to_string(count);
}

int TreeItemCount(const QTreeWidget* tree) {
  int count = 0;
  if (!tree) return 0;
  // Counts every item at every depth.
  for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it) ++count;
  return count;
}

QTreeWidgetItem* TreeItemAt(const QTreeWidget* tree, int position) {
  if (!tree || position < 0) return nullptr;
  // Walks in pre-order: position 0 is the first root, and each item's children come right after
  // it, before the next root.
  for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it)
    if (position-- == 0) return *it;
  return nullptr;
}

bool BuildBusinessTree(DatabaseRef& db, QTreeWidget* tree) {
  if (!tree) return true;
  // Read first: the tree is emptied only for rows that were read.
  const Answer<std::string> role = CurrentUserRole(&db);
  if (role.unreachable()) return false;
  std::vector<ModuleRow> modules;
  {
    QueryResult rows = RunQuery(db, BusinessTreeStatement(role.value()));
    if (rows.unreachable()) return false;
    if (rows.ok())
      for (rows.moveFirst(); !rows.atEnd(); rows.moveNext())
        modules.push_back({rows.text("模块名称"), rows.text("主模块名称"),
                           std::trunc(TextToNumber(rows.text("标"))),
                           IdentityNumber(rows.text("模块身份证"))});
  }
  // Cleared only after the query, so an unreachable database keeps the old tree.
  tree->clear();

  std::vector<std::string> mainModules;
  for (const ModuleRow& row : modules) {
    bool seen = false;
    // Main modules keep the order of their first row, without repeats.
    for (const std::string& name : mainModules) seen = seen || name == row.mainModule;
    if (!seen) mainModules.push_back(row.mainModule);
  }

  const std::vector<std::string> subGroups = Split(kBusinessSubGroups, '|');
  // k counts from 1 over every main module, the skipped ones included, so a root's number does not
  // depend on what is skipped.
  for (size_t k = 1; k <= mainModules.size(); ++k) {
    const std::string& mainModule = mainModules[k - 1];
    // The two management groups keep their number k but show elsewhere.
    if (mainModule == kAnalysisGroup || mainModule == kDataGroup) continue;
    // Picture 6. Each root carries 1000000000 + k, so the third main module gets 1000000003.
    QTreeWidgetItem* root = NewItem(mainModule, 6, 1000000000LL + static_cast<qlonglong>(k));
    tree->addTopLevelItem(root);
    for (size_t j = 1; j <= subGroups.size(); ++j) {
      QList<QTreeWidgetItem*> leaves;
      // Sub-group j takes the rows whose 标 is j + 1. With three sub-group names, 标 values 2, 3 and
      // 4 fill them, and rows with any other value appear under no group.
      for (const ModuleRow& row : modules)
        if (row.mainModule == mainModule &&
            CompareNumbers(row.subGroup, static_cast<double>(j + 1)) == 0)
          leaves.append(NewItem(row.name, 5, row.identity));
      // Empty sub-groups are not added, so a root may end up without children.
      if (leaves.isEmpty()) continue;
      // Group j shows picture j + 1 and carries 100000000 + j.
      QTreeWidgetItem* group =
          NewItem(subGroups[j - 1], static_cast<int>(j) + 1, 100000000LL + static_cast<qlonglong>(j));
      root->addChild(group);
      group->addChildren(leaves);
    }
    // Each root built moves the splash progress bar on by 6, when the splash bar exists.
    if (QProgressBar* bar = SplashProgressBar()) bar->setValue(bar->value() + 6);
    root->setExpanded(true);
  }
  return true;
}

bool BuildManagementTree(DatabaseRef& db, QTreeWidget* tree, QLabel* busyLabel) {
  if (!tree) return true;
  if (busyLabel) busyLabel->show();
  // Built apart and put in place once every read reached the database: the
  // tree keeps what it showed otherwise.
  QTreeWidget fresh;
  // The six roots in fixed order. The position arithmetic below relies on this order.
  for (const char* root : {kObjectRoot, kFormRoot, kReportRoot, kBaseReportRoot, kAnalysisGroup,
                           kDataGroup})
    fresh.addTopLevelItem(NewItem(root, 0));

  // The roots not yet filled are always the last items, so root r (1 to 6)
  // sits at the item count minus (7 - r). Nothing more is read once the
  // database could not be reached.
  const Answer<std::string> role = CurrentUserRole(&db);
  // The && chain stops at the first read that fails, so role.value() is used only once the role
  // was reached. For any role but the administrator, the base reports are skipped and their root
  // stays empty. Example: with 3 objects the item count is 9, and the form root sits at 9 - 5 = 4.
  const bool built =
      !role.unreachable() && AddObjectNodes(db, 0, &fresh) &&
      AddFormNodes(db, TreeItemCount(&fresh) - 5, &fresh) &&
      AddReportTypeNodes(db, TreeItemCount(&fresh) - 4, &fresh) &&
      (role.value() != kAdministratorRole || AddBaseReportNodes(db, TreeItemCount(&fresh) - 3, &fresh)) &&
      AddGroupModuleNodes(db, TreeItemCount(&fresh) - 2, &fresh, kAnalysisGroup, 5) &&
      AddGroupModuleNodes(db, TreeItemCount(&fresh) - 1, &fresh, kDataGroup, 6);
  // Empty roots are removed from the last to the first, so taking one does not shift the roots not
  // yet checked.
  if (built) {
    // Only groups that received something stay.
    for (int i = fresh.topLevelItemCount() - 1; i >= 0; --i)
      if (fresh.topLevelItem(i)->childCount() == 0) delete fresh.takeTopLevelItem(i);
    tree->clear();
    // The remaining roots move to the real tree with their children.
    tree->addTopLevelItems(fresh.invisibleRootItem()->takeChildren());
    // Only the first root is opened.
    if (QTreeWidgetItem* first = TreeItemAt(tree, 0)) first->setExpanded(true);
  }
  // The busy label is hidden whether or not the build succeeded.
  if (busyLabel) busyLabel->hide();
  return built;
}

bool AddObjectNodes(DatabaseRef& db, int parentPosition, QTreeWidget* tree) {
  // The parent is found by its pre-order position; if no item is there, nothing is added.
  QTreeWidgetItem* parent = TreeItemAt(tree, parentPosition);
  if (!parent) return true;
  struct Object {
    std::string name, table;
    qlonglong identity;
  };
  std::vector<Object> objects;
  {
    const Answer<std::string> role = CurrentUserRole(&db);
    if (role.unreachable()) return false;
    QueryResult rows = RunQuery(db, ObjectNodesStatement(role.value()));
    if (rows.unreachable()) return false;
    if (!rows.ok()) return true;
    for (rows.moveFirst(); !rows.atEnd(); rows.moveNext())
      objects.push_back(
          {rows.text("对象名称"), rows.text("数据表"), IdentityNumber(rows.text("模块身份证"))});
  }
  // By this point the object query's result has gone out of scope, before the counts run their own
  // queries.
  for (const Object& object : objects) {
    // CountRecords refuses a table name that is not a plain identifier.
    const Answer<std::string> count = CountRecords(db, object.table);
    if (count.unreachable()) return false;
    // The node shows the name followed by the record count in parentheses.
    parent->addChild(NewItem(object.name + "(" + count.value() + ")", 2, object.identity));
  }
  return true;
}

bool AddFormNodes(DatabaseRef& db, int parentPosition, QTreeWidget* tree) {
  QTreeWidgetItem* parent = TreeItemAt(tree, parentPosition);
  if (!parent) return true;
  struct Form {
    std::string table, name, dateColumn;
    qlonglong identity;
  };
  std::vector<Form> forms;
  {
    const Answer<std::string> role = CurrentUserRole(&db);
    if (role.unreachable()) return false;
    QueryResult rows = RunQuery(db, FormNodesStatement(role.value()));
    if (rows.unreachable()) return false;
    if (!rows.ok()) return true;
    for (rows.moveFirst(); !rows.atEnd(); rows.moveNext())
      forms.push_back({rows.text("库"), rows.text("表单名称"), rows.text("日期字段"),
                       IdentityNumber(rows.text("模块身份证"))});
  }
  // Without forms, the server date is not needed.
  if (forms.empty()) return true;
  // One server date is read for all forms, so every count is for the same day.
  const Answer<std::optional<DateTime>> today = ServerDateTime(db);
  if (today.unreachable()) return false;
  for (const Form& form : forms) {
    // Without a server date the count is empty, and the node shows "()".
    const Answer<std::string> count = today.value()
                                          ? CountDocumentsOfDay(db, form.table, form.dateColumn, *today.value())
                                          : Answer<std::string>(std::string());
    if (count.unreachable()) return false;
    // Picture 3. The shown name drops a trailing "单" and adds "业务管理".
    parent->addChild(NewItem(FormDisplayName(form.name) + "(" + count.value() + ")", 3, form.identity));
  }
  return true;
}

bool AddReportTypeNodes(DatabaseRef& db, int parentPosition, QTreeWidget* tree) {
  // Report types get picture 1 and no identity. They stay empty until FillReportTypeNode runs when
  // one is selected.
  return AddRows(db, TreeItemAt(tree, parentPosition), ReportTypesStatement(), "报表类型", nullptr, 1);
}

bool AddBaseReportNodes(DatabaseRef& db, int parentPosition, QTreeWidget* tree) {
  // Base reports get picture 4 and carry their identity card.
  return AddRows(db, TreeItemAt(tree, parentPosition), BaseReportsStatement(), "报表标题", "模块身份证", 4);
}

bool AddGroupModuleNodes(DatabaseRef& db, int parentPosition, QTreeWidget* tree,
                         const std::string& group, int picture) {
  const Answer<std::string> role = CurrentUserRole(&db);
  if (role.unreachable()) return false;
  // Fills one root with the modules of `group` that the role may see, shown with `picture`.
  return AddRows(db, TreeItemAt(tree, parentPosition), GroupModulesStatement(group, role.value()), "模块名称",
                 "模块身份证", picture);
}

bool FillReportTypeNode(DatabaseRef& db, QTreeWidgetItem* typeNode) {
  // A node that already has children was filled before, so each type is read only once.
  if (!typeNode || typeNode->childCount() > 0) return true;
  QTreeWidgetItem* parent = typeNode->parent();
  // Only direct children of the report root are report types.
  if (!parent || parent->text(0).toStdString() != kReportRoot) return true;
  const Answer<std::string> role = CurrentUserRole(&db);
  if (role.unreachable()) return false;
  return AddRows(db, typeNode, ReportsOfTypeStatement(typeNode->text(0).toStdString(), role.value()),
                 "报表标题", "模块身份证", 4);
}

bool HideUnregisteredLeaves(DatabaseRef& db, QTreeWidget* tree) {
  if (!tree) return true;
  // Both columns are read as text and compared as the launcher's lookup keys them.
  QueryResult registry = RunQuery(db, "select [模块名称],[模块身份证] from system_vextora");
  if (registry.unreachable()) return false;
  if (!registry.ok()) return true;
  // Each registered pair of name and identity-card text.
  std::set<std::pair<std::string, std::string>> registered;
  for (; !registry.atEnd(); registry.moveNext())
    registered.emplace(registry.text(size_t{0}), registry.text(size_t{1}));
  // Only roots and their direct children are checked; deeper items keep their visibility.
  for (int r = 0; r < tree->topLevelItemCount(); ++r) {
    QTreeWidgetItem* root = tree->topLevelItem(r);
    int shown = 0;
    for (int c = 0; c < root->childCount(); ++c) {
      QTreeWidgetItem* leaf = root->child(c);
      // The key the launcher looks the leaf up by.
      const bool known = registered.count(
          {leaf->text(0).toStdString(), std::to_string(leaf->data(0, Qt::UserRole).toLongLong())});
      // The identity is turned back into plain decimal text, as ManagementLeafLaunch builds it,
      // before the pair is looked up.
      leaf->setHidden(!known);
      shown += known ? 1 : 0;
    }
    // A root with no visible child, or with no child at all, is hidden.
    root->setHidden(shown == 0);
  }
  return true;
}

void ShowWholeItemTexts(QTreeWidget* tree) {
  if (!tree) return;
  // Long texts are shown whole: the column grows to fit them, with a scroll bar when it is wider
  // than the view.
  tree->setTextElideMode(Qt::ElideNone);
  tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  QHeaderView* header = tree->header();
  header->setStretchLastSection(false);
  header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
}

}  // namespace vx
