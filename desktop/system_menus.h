#pragma once
// The handlers of the main window's menus 系统 and 帮助, of its two hand-cursor
// labels, of closing and destroying the window, and of the account-check timer.
#include <string>

class QMainWindow;

namespace vx {

// help/helpme.htm, opened with its associated program; without the file
// "未找到帮助文件！" (an error box), and an error box too when the desktop
// has no program that opens it.
void OpenSystemHelp();
// help/managehelp.chm the same way; without it "没有找到系统客户端帮助文档！".
void OpenClientConfigHelp();

// sysset.ini [vextoraset] homepage ("" when not set).
std::string CompanyHomePage();
// Opens the configured home page in the browser; only an http or https
// address is opened, anything else is refused with an error box, and so is
// an address the desktop has no browser for.
void OpenCompanyHomePage();

// Binds every handler above (and the exit, logout, backup, personal settings
// and wizard calls) to the controls of the loaded main window.
void BindSystemMenus(QMainWindow* window);

}  // namespace vx
