/*
 * Connects the main window's business and management trees to the console. Selecting an item
 * switches the console page, the context menu rebuilds, expands or collapses the shown tree, and
 * activating a management leaf launches its module. Each handler takes the database from
 * Shell().mainDatabase when its signal fires. ManagementLeafLaunch works out the name, identity
 * and third argument, and ManagementTreeActivated passes them on to LaunchModule. An unreachable
 * database is reported through TellDatabaseUnreachable and leaves the console page as it was.
 */
#include "desktop/navigation_tree_handlers.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QTreeWidget>
#include <cmath>

#include "desktop/console_pages.h"
#include "desktop/module_launcher.h"
#include "desktop/navigation_trees.h"
#include "desktop/shell_globals.h"
#include "platform/ui/form_loader.h"
#include "shared/number_text.h"
#include "shared/outage.h"
#include "shared/sql_operations.h"
#include "shared/sql_text.h"

namespace vx {
namespace {

// A null item, such as the parent of a root, reads as the empty text.
std::string Text(const QTreeWidgetItem* item) {
  return item ? item->text(0).toStdString() : std::string();
}

// The console page a workbench title leads to; 0 without one.
Answer<int> WorkbenchPage(DatabaseRef& db, const std::string& title) {
  return SelectFieldByKey(db, "system_button_work", "流程子夹", "工作台标题", title)
      .map([](const std::string& text) {
        // A 流程子夹 text read as 3.7 gives page 3. Values of a billion or more in size give page 0,
        // so the cast to int cannot overflow.
        const double page = std::trunc(TextToNumber(text));
        return std::fabs(page) < 1.0e9 ? static_cast<int>(page) : 0;
      });
}

QTreeWidget* ShownTree(QWidget* window, int* page = nullptr) {
  auto* tabs = FindComponentAs<QTabWidget>(window, "选择夹1");
  // Gives -1 when `选择夹1` is missing, and then no tree is chosen.
  const int shown = tabs ? tabs->currentIndex() : -1;
  if (page) *page = shown;
  if (shown == 0) return FindComponentAs<QTreeWidget>(window, "业务_树型框");
  if (shown == 1) return FindComponentAs<QTreeWidget>(window, "管理_树型框");
  return nullptr;
}

}  // namespace

bool RefreshShownTree(QWidget* window, DatabaseRef& db) {
  int page = -1;
  QTreeWidget* tree = ShownTree(window, &page);
  // A tree missing from its page is passed on as null, and the builders return true for it.
  if (page == 0) return BuildBusinessTree(db, tree);
  if (page == 1) return BuildManagementTree(db, tree, FindComponentAs<QLabel>(window, "信息_标签"));
  return true;
}

void ExpandShownTree(QWidget* window, bool expand) {
  QTreeWidget* tree = ShownTree(window);
  if (!tree) return;
  if (expand)
    tree->expandAll();
  else
    tree->collapseAll();
}

void BusinessTreeSelected(QWidget* window, DatabaseRef& db, QTreeWidgetItem* item) {
  // Sub-groups and modules change nothing.
  if (!item || item->parent()) return;
  std::string title = Text(item);
  // Keeps the text before the first "(": "销售(12)" gives "销售". A text without "(" is kept whole,
  // because find returns npos.
  title = title.substr(0, title.find('('));
  // A page the database could not be reached for leaves the console as it is.
  const Answer<int> page = WorkbenchPage(db, title);
  if (page.unreachable()) return TellDatabaseUnreachable();
  ShowConsolePage(window, page.value());
}

void ManagementTreeSelected(QWidget* window, DatabaseRef& db, QTreeWidgetItem* item) {
  if (!item) return;
  const std::string parentText = Text(item->parent());
  // Every item except a childless 数据管理 leaf shows page 0 without any read.
  Answer<int> page = 0;
  if (parentText == kDataGroup && item->childCount() == 0) page = WorkbenchPage(db, Text(item));
  if (page.unreachable()) return TellDatabaseUnreachable();
  ShowConsolePage(window, page.value());
  // Only direct children of the report root are filled. FillReportTypeNode reads only while the
  // node has no children.
  if (parentText == kReportRoot && !FillReportTypeNode(db, item)) TellDatabaseUnreachable();
  item->setExpanded(true);
}

Answer<std::optional<TreeLaunch>> ManagementLeafLaunch(DatabaseRef& db, const QTreeWidgetItem* item) {
  using Launch = std::optional<TreeLaunch>;
  if (!item || item->childCount() > 0) return Launch();
  TreeLaunch launch;
  // The identity that NewItem stored, turned back into decimal text for the queries and the
  // launcher. An item without one gives "0".
  launch.identityCard = std::to_string(item->data(0, Qt::UserRole).toLongLong());
  launch.moduleName = Text(item);
  const std::string condition = "[模块身份证]=" + Quote(launch.identityCard);
  const std::string parentText = Text(item->parent());
  // Object and form leaves show a count in parentheses, so their real name is read by identity
  // from their own table.
  const bool counted = launch.moduleName.find('(') != std::string::npos;
  // A name the database could not be reached for launches nothing.
  auto read = [&](const char* table, const char* field) -> std::optional<std::string> {
    const Answer<std::string> text = SelectField(db, table, field, condition);
    if (text.unreachable()) return std::nullopt;
    return text.value();
  };
  std::optional<std::string> name = launch.moduleName;
  std::optional<std::string> argument3;
  if (parentText == kObjectRoot && counted) {
    name = read("system_dx", "对象名称");
  } else if (parentText == kFormRoot && counted) {
    // A form is launched under its form name and also gets that name as argument 3.
    name = argument3 = read("setup_biaodan", "表单名称");
  } else if (item->parent() && Text(item->parent()->parent()) == kReportRoot) {
    // A report under a report type keeps its title as the name. Argument 3 is the report's ID from
    // system_bb.
    if (!(argument3 = read("system_bb", "ID"))) return Answer<Launch>::Unreachable();
  }
  // A name lookup that could not reach the database ends here, before any launch is built.
  if (!name) return Answer<Launch>::Unreachable();
  launch.moduleName = *name;
  launch.argument3 = argument3;
  return Launch(launch);
}

void ManagementTreeActivated(DatabaseRef& db, const QTreeWidgetItem* item, intptr_t window) {
  const Answer<std::optional<TreeLaunch>> launch = ManagementLeafLaunch(db, item);
  if (launch.unreachable()) return TellDatabaseUnreachable();
  if (!launch.value()) return;
  // Argument 4 is left out, so the registry's default applies.
  LaunchModule(db, launch.value()->moduleName, launch.value()->identityCard, window, ShellConnectionRef(),
               launch.value()->argument3);
}

void BindNavigationTrees(QWidget* window, std::function<intptr_t()> handle) {
  auto* business = FindComponentAs<QTreeWidget>(window, "业务_树型框");
  auto* management = FindComponentAs<QTreeWidget>(window, "管理_树型框");
  auto* menu = window->findChild<QMenu*>("树右键菜单");

  // Every handler runs on the main connection once it is open.
  auto onMain = [](auto&& act) {
    if (DatabaseRef* db = Shell().mainDatabase) act(*db);
  };

  for (QTreeWidget* tree : {business, management}) {
    // Both trees share the one context menu. Without it, neither tree gets a custom menu.
    if (!tree || !menu) continue;
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(tree, &QWidget::customContextMenuRequested, tree, [tree, menu](const QPoint& at) {
      // The request position is in viewport coordinates, so it is mapped to global from the
      // viewport rather than from the tree.
      menu->popup(tree->viewport()->mapToGlobal(at));
    });
  }
  // Each connection uses `window` as its context object, so the handlers are dropped when the
  // window is destroyed.
  if (auto* refresh = window->findChild<QAction*>("刷新"))
    QObject::connect(refresh, &QAction::triggered, window, [window, onMain] {
      onMain([window](DatabaseRef& db) {
        if (!RefreshShownTree(window, db)) TellDatabaseUnreachable();
      });
    });
  if (auto* expand = window->findChild<QAction*>("全部展开"))
    QObject::connect(expand, &QAction::triggered, window, [window] { ExpandShownTree(window, true); });
  if (auto* collapse = window->findChild<QAction*>("全部收缩"))
    QObject::connect(collapse, &QAction::triggered, window,
                     [window] { ExpandShownTree(window, false); });

  // The selection, not the current item: a tree that takes the focus makes
  // its first item current without selecting it, and that must not switch
  // the console page the start-up restored.
  if (business)
    QObject::connect(business, &QTreeWidget::itemSelectionChanged, window, [window, business, onMain] {
      // A cleared selection gives null, and the handler ignores null.
      QTreeWidgetItem* item = business->selectedItems().value(0);
      onMain([&](DatabaseRef& db) { BusinessTreeSelected(window, db, item); });
    });
  if (management) {
    QObject::connect(management, &QTreeWidget::itemSelectionChanged, window,
                     [window, management, onMain] {
                       QTreeWidgetItem* item = management->selectedItems().value(0);
                       onMain([&](DatabaseRef& db) { ManagementTreeSelected(window, db, item); });
                     });
    QObject::connect(management, &QTreeWidget::itemActivated, window,
                     [onMain, handle](QTreeWidgetItem* item, int) {
                       // handle() is called at each activation, so the module gets the window
                       // handle of that moment.
                       onMain([&](DatabaseRef& db) { ManagementTreeActivated(db, item, handle()); });
                     });
  }
}

}  // namespace vx
