#pragma once
// The console `选择夹2` of the main window: home page (0), workbench (1) and
// the flow pages (from 2). Every change of its page goes through
// ShowConsolePage or ends with StoreConsolePage, so the navigation buttons
// follow the page and systeminfo.ini [erpvexto] conmain keeps it across runs.
#include "platform/odbc/answer.h"

class QObject;
class QWidget;

namespace vx {
struct DatabaseRef;

// Shows `下_超级按钮` and `右_超级按钮` exactly while the console shows a page
// above 1, and writes the page to conmain. `window` holds the components.
void StoreConsolePage(QWidget* window);

// Sets the console page (a page the console does not have leaves its own),
// shows `主_返回_超级按钮` exactly when the page is then above 0, and stores it.
void ShowConsolePage(QWidget* window, int page);

// The start page: conmain (default "0") with its fraction cut off, shown as
// by ShowConsolePage.
void RestoreConsolePage(QWidget* window);

// The 流程子夹 next to `page` in flow order (system_button_work ordered by
// 流程子夹): the following one for direction 1, the preceding one for
// direction 0. The walk stops at the first row of that page; without such a
// row or without a neighbour the page itself comes back; unreachable when
// the database could not be reached.
Answer<int> FindAdjacentFlowPage(DatabaseRef& db, int page, int direction);

// The console's button handlers: workbench, back, previous and next flow page,
// and a selection in the collaboration tree (back to the home page). The flow
// arrows read the main connection at the time of the click.
void BindConsolePageHandlers(QWidget* window, QObject* context);

}  // namespace vx
