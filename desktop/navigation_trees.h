#pragma once
// The two navigation trees of the left panel that come from the database:
// the business tree (`业务_树型框`: the modules of system_soft the role may
// run, grouped by main module and three fixed sub-groups) and the management
// tree (`管理_树型框`: objects, forms, reports, base reports and the two
// module groups "分析管理" and "数据管理").
//
// Every item carries its identity card (or group number) as Qt::UserRole
// (a qlonglong; items without one carry none) and its picture index as
// kTreePictureRole. Items are also addressed by their position in a
// pre-order walk over the whole tree, collapsed items included.
#include <QtCore/qnamespace.h>
#include <string>

#include "platform/odbc/answer.h"
#include "platform/odbc/database_ref.h"
#include "shared/date_text.h"

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace vx {

// The item's picture index (0 to 6) in the trees' image list.
inline constexpr int kTreePictureRole = Qt::UserRole + 1;

// The three business sub-groups, picture j + 1 and item data 100000000 + j.
inline constexpr const char* kBusinessSubGroups = "业务操作|业务辅助|增值扩展";
// Main modules that belong to the management tree, not the business tree.
inline constexpr const char* kAnalysisGroup = "分析管理";
inline constexpr const char* kDataGroup = "数据管理";
// The management tree's roots, in order.
inline constexpr const char* kObjectRoot = "对象管理";
inline constexpr const char* kFormRoot = "单据管理";
inline constexpr const char* kReportRoot = "报表管理";
inline constexpr const char* kBaseReportRoot = "结存管理";
// The report type that lists every report the role may see.
inline constexpr const char* kAllReportsType = "全部";

// The statements of the trees; "管理员" reads every row, any other role only
// the rows granted to it.
std::string BusinessTreeStatement(const std::string& role);
std::string ObjectNodesStatement(const std::string& role);
std::string FormNodesStatement(const std::string& role);
std::string GroupModulesStatement(const std::string& group, const std::string& role);
std::string ReportTypesStatement();
std::string BaseReportsStatement();
std::string ReportsOfTypeStatement(const std::string& type, const std::string& role);

// A form's node name: one final "单" dropped, then "业务管理"
// ("出院通知单" gives "出院通知业务管理").
std::string FormDisplayName(const std::string& formName);

// The number of rows of `table` whose `dateColumn` holds the date of `day`
// (with or without leading zeros, with or without a time of day), compared
// as dates; "" when a name is refused or the query fails; unreachable when
// the database could not be reached.
Answer<std::string> CountDocumentsOfDay(DatabaseRef& db, const std::string& table,
                                const std::string& dateColumn, const DateTime& day);

// Pre-order positions over the whole tree.
int TreeItemCount(const QTreeWidget* tree);
QTreeWidgetItem* TreeItemAt(const QTreeWidget* tree, int position);

// The builders, fillers and readers of the trees below are false when the
// database could not be reached; a tree built anew keeps what it showed then.

// Empties and fills the business tree; moves the start-up progress bar by 6
// per main module while the splash window is open.
bool BuildBusinessTree(DatabaseRef& db, QTreeWidget* tree);

// Empties and fills the management tree, showing `busyLabel` meanwhile; roots
// left without children are removed.
bool BuildManagementTree(DatabaseRef& db, QTreeWidget* tree, QLabel* busyLabel = nullptr);

// The fillers of the management tree: each appends the children of the root
// at `parentPosition` (what it read before an outage stays appended).
bool AddObjectNodes(DatabaseRef& db, int parentPosition, QTreeWidget* tree);
bool AddFormNodes(DatabaseRef& db, int parentPosition, QTreeWidget* tree);
bool AddReportTypeNodes(DatabaseRef& db, int parentPosition, QTreeWidget* tree);
bool AddBaseReportNodes(DatabaseRef& db, int parentPosition, QTreeWidget* tree);
bool AddGroupModuleNodes(DatabaseRef& db, int parentPosition, QTreeWidget* tree,
                         const std::string& group, int picture);

// Gives a report-type node its reports (those of the role) when it has none
// yet; nothing for an item that is not a type node of "报表管理".
bool FillReportTypeNode(DatabaseRef& db, QTreeWidgetItem* typeNode);

// The cooperation tree is stored with the window, whatever modules the
// installation has: a leaf whose module (its text and identity card) has no
// row in system_vextora would open nothing, so it is hidden, and so is a root
// left without a shown leaf. When the registry cannot be read the tree stays
// as stored.
bool HideUnregisteredLeaves(DatabaseRef& db, QTreeWidget* tree);

// A tree of the narrow left panel shows every item's whole text: its one
// column is as wide as its widest item, and the tree scrolls sideways when
// that is wider than the panel (a form's count at the end of a long name
// stays readable).
void ShowWholeItemTexts(QTreeWidget* tree);

}  // namespace vx
