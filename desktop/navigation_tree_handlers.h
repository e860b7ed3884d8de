#pragma once
// What the main window does with its two database trees: the context menu
// `树右键菜单` (rebuild, expand all, collapse all), the console page chosen
// by selecting a business root or a management item, the reports a report
// type gets on its first selection, and the modules that management leaves
// launch.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/odbc/answer.h"
#include "platform/odbc/database_ref.h"

class QTreeWidgetItem;
class QWidget;

namespace vx {

// Connects the trees `业务_树型框` and `管理_树型框` of `window` and the items
// of `树右键菜单` to the handlers below, on the main connection
// (Shell().mainDatabase). `handle` gives the window handle modules receive.
void BindNavigationTrees(QWidget* window, std::function<intptr_t()> handle);

// The items of `树右键菜单`: they act on the tree of the left panel's page
// (`选择夹1` page 0 business, page 1 management); on any other page nothing.
// The refresh is false (the tree as it was) when the database could not be
// reached.
bool RefreshShownTree(QWidget* window, DatabaseRef& db);
void ExpandShownTree(QWidget* window, bool expand);

// Selection of a business-tree item: a root switches the console to the
// workbench page titled like it (the text before any "("), page 0 without one.
void BusinessTreeSelected(QWidget* window, DatabaseRef& db, QTreeWidgetItem* item);

// Selection of a management-tree item: a leaf of "数据管理" switches to the
// page titled like it, any other item to page 0; a report type gets its
// reports; the item is expanded.
void ManagementTreeSelected(QWidget* window, DatabaseRef& db, QTreeWidgetItem* item);

// What activating a management leaf launches.
struct TreeLaunch {
  std::string moduleName;
  std::string identityCard;
  std::optional<std::string> argument3;  // nullopt: the registry's default
};
// nullopt for an item with children (or none); unreachable when a name it
// reads could not be read.
Answer<std::optional<TreeLaunch>> ManagementLeafLaunch(DatabaseRef& db, const QTreeWidgetItem* item);

// Launches the leaf's module with `window` and the main connection reference.
void ManagementTreeActivated(DatabaseRef& db, const QTreeWidgetItem* item, intptr_t window);

}  // namespace vx
