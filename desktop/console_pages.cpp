/*
 * Keeps the main window's console tab widget, its navigation buttons and the stored page in step.
 * ShowConsolePage moves to a page only when the console has it, sets the back button from the page
 * actually shown, then calls StoreConsolePage, which sets both flow arrows and writes the index to
 * systeminfo.ini. RestoreConsolePage sends the stored text through PageNumber into
 * ShowConsolePage. The flow arrows run StepFlowPage, which asks FindAdjacentFlowPage for the
 * neighbouring 流程子夹 and either shows that page or only stores the current one.
 */
#include "desktop/console_pages.h"

#include <QAbstractButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <cmath>
#include <string>

#include "desktop/shell_globals.h"
#include "platform/odbc/odbc_result.h"
#include "platform/os/ini_file.h"
#include "platform/os/program_folder.h"
#include "platform/ui/form_loader.h"
#include "shared/number_text.h"
#include "shared/outage.h"
#include "shared/settings.h"

namespace vx {
namespace {

QTabWidget* Console(QWidget* window) { return FindComponentAs<QTabWidget>(window, "选择夹2"); }

void SetVisible(QWidget* window, const char* name, bool visible) {
  if (QWidget* component = FindComponent(window, name)) component->setVisible(visible);
}

// A page number as stored (text, possibly with a fraction) cut to a whole
// number; numbers beyond any page give -1, which no console accepts.
int PageNumber(const std::string& text) {
  const double value = std::trunc(TextToNumber(text));
  // The 1e9 bound keeps the cast to int in range; for example "2.9" gives 2, "-0.5" truncates to
  // 0, and "-3" gives -1.
  if (!std::isfinite(value) || value < -1.0 || value > 1e9) return -1;
  return static_cast<int>(value);
}

void StepFlowPage(QWidget* window, int direction) {
  QTabWidget* console = Console(window);
  DatabaseRef* db = Shell().mainDatabase;
  if (!console || !db) return;
  // Direction 0 asks for the preceding flow page and direction 1 for the following one, both
  // counted from the page shown now.
  const Answer<int> adjacent = FindAdjacentFlowPage(*db, console->currentIndex(), direction);
  if (adjacent.unreachable()) return TellDatabaseUnreachable();
  const int page = adjacent.value();
  // Going back never reaches the home page; going on never leaves the pages
  // the console has.
  const bool accepted =
      page >= (direction == 0 ? 1 : 0) && page + 1 <= console->count();
  // A refused page leaves the current page but still refreshes the arrows and conmain. For
  // example, going back from page 2 to 0 is refused.
  if (accepted)
    ShowConsolePage(window, page);
  else
    StoreConsolePage(window);
}

}  // namespace

void StoreConsolePage(QWidget* window) {
  QTabWidget* console = Console(window);
  // Without a console, page 0 is written and both arrows are hidden.
  const int page = console ? console->currentIndex() : 0;
  SetVisible(window, "下_超级按钮", page > 1);
  SetVisible(window, "右_超级按钮", page > 1);
  IniWrite(ProgramPath("systeminfo.ini"), "erpvexto", "conmain", std::to_string(page));
}

void ShowConsolePage(QWidget* window, int page) {
  QTabWidget* console = Console(window);
  if (!console) return;
  // An index outside the tabs, such as a stored 7 on a four-page console, keeps the current page.
  // The back button and the stored value then follow that page.
  if (page >= 0 && page < console->count()) console->setCurrentIndex(page);
  SetVisible(window, "主_返回_超级按钮", console->currentIndex() > 0);
  StoreConsolePage(window);
}

void RestoreConsolePage(QWidget* window) {
  ShowConsolePage(
      window, PageNumber(ReadSetting(ProgramPath("systeminfo.ini"), "erpvexto", "conmain", "0")));
}

Answer<int> FindAdjacentFlowPage(DatabaseRef& db, int page, int direction) {
  const QueryResult rows = RunQuery(db, "select * from system_button_work order by [流程子夹]");
  if (rows.unreachable()) return Answer<int>::Unreachable();
  // A failed query or a missing column gives column -1, so the page itself comes back.
  const int column = rows.ok() ? rows.columnIndex("流程子夹") : -1;
  if (column < 0) return page;
  auto pageOfRow = [&](size_t row) {
    return PageNumber(rows.row(row)[static_cast<size_t>(column)].value_or(""));
  };
  // Only the first row of a page counts. With rows 2, 2, 3, going on from page 2 returns 2.
  for (size_t i = 0; i < rows.rowCount(); ++i) {
    if (pageOfRow(i) != page) continue;
    if (direction == 1 && i + 1 < rows.rowCount()) return pageOfRow(i + 1);
    if (direction == 0 && i > 0) return pageOfRow(i - 1);
    return page;
  }
  return page;
}

void BindConsolePageHandlers(QWidget* window, QObject* context) {
  // Buttons the form lacks are skipped, so no connection is made for them.
  auto bind = [&](const char* name, auto handler) {
    if (auto* button = FindComponentAs<QAbstractButton>(window, name))
      QObject::connect(button, &QAbstractButton::clicked, context, handler);
  };
  bind("工作台_超级按钮", [window] { ShowConsolePage(window, 1); });
  bind("主_返回_超级按钮", [window] {
    // The arrows are hidden here because page 0 never reaches StoreConsolePage's "above 1" case,
    // which only shows them.
    for (const char* name : {"下_超级按钮", "右_超级按钮", "主_返回_超级按钮"})
      SetVisible(window, name, false);
    ShowConsolePage(window, 0);
  });
  bind("下_超级按钮", [window] { StepFlowPage(window, 0); });
  bind("右_超级按钮", [window] { StepFlowPage(window, 1); });
  // The selection, not the current item: a tree that takes the focus makes
  // its first item current without selecting it.
  if (auto* tree = FindComponentAs<QTreeWidget>(window, "协作_树型框"))
    QObject::connect(tree, &QTreeWidget::itemSelectionChanged, context,
                     [window] { ShowConsolePage(window, 0); });
}

}  // namespace vx
