/*
 * Wires the main window's menu actions, its two clickable labels, its close and destruction, and
 * the 时钟3 timer to the shared exit, logout, module and help calls. One MainWindowEvents object,
 * parented to the window, filters both the window's close and the labels' mouse releases. Help
 * files and the home page are checked before they are opened, and each failure is shown in an
 * error box.
 */
#include "desktop/system_menus.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>

#include "desktop/account_check.h"
#include "desktop/exit_and_logout.h"
#include "desktop/form_components.h"
#include "desktop/module_launcher.h"
#include "desktop/shell_globals.h"
#include "platform/os/program_folder.h"
#include "platform/os/start_program.h"
#include "platform/ui/form_loader.h"
#include "platform/ui/open_address.h"
#include "shared/messages.h"
#include "shared/settings.h"

namespace vx {
namespace {

// The desktop may have no program for a file or an address (no browser, no
// help viewer): the user is told instead of seeing nothing happen.
constexpr const char* kNoHelpViewer = "无法打开帮助文件：本机没有能打开它的程序！";
constexpr const char* kNoBrowser = "无法打开公司主页：本机没有可用的浏览器！";

// A file missing from the program folder shows `missingText`, and a present file that no program
// opens shows kNoHelpViewer; both use message type 2.
void OpenHelpFile(const std::string& relative, const std::string& missingText) {
  if (!IsProgramFile(relative)) {
    ShowMessage(missingText, 2);
    return;
  }
  if (!OpenLocalFile(ProgramPath(relative))) ShowMessage(kNoHelpViewer, 2);
}

// The native window id as an integer, the handle each module call receives.
intptr_t HandleOf(QMainWindow* window) { return static_cast<intptr_t>(window->winId()); }

// Modules get the window handle and the main connection's reference text, and the last two
// arguments stay empty.
void CallSuiteModule(QMainWindow* window, const char* library, const char* function) {
  CallModuleExport(library, function, HandleOf(window), ShellConnectionRef(), "", "");
}

// Closing the main window runs the exit sequence; a cancelled exit keeps the
// window. A left-button release on the two hand-cursor labels is their click.
class MainWindowEvents : public QObject {
 public:
  MainWindowEvents(QMainWindow* window, QLabel* helpLabel, QLabel* homeLabel)
      : QObject(window), window_(window), helpLabel_(helpLabel), homeLabel_(homeLabel) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Close) {
      RunExitSequence(Shell().mainDatabase, HandleOf(window_));
      // The event is ignored and consumed whatever the sequence does, so the close itself never
      // removes the window here.
      event->ignore();
      return true;
    }
    // Only left-button releases count; all other events pass on to the watched object.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
      if (watched == helpLabel_ && helpLabel_) {
        CallSuiteModule(window_, "guidewiz.so", "系统新手向导");
        return true;
      }
      if (watched == homeLabel_ && homeLabel_) {
        OpenCompanyHomePage();
        return true;
      }
    }
    return false;
  }

 private:
  QMainWindow* window_;
  QLabel* helpLabel_;
  QLabel* homeLabel_;
};

}  // namespace

void OpenSystemHelp() { OpenHelpFile("help/helpme.htm", "未找到帮助文件！"); }

void OpenClientConfigHelp() {
  OpenHelpFile("help/managehelp.chm", "没有找到系统客户端帮助文档！");
}

std::string CompanyHomePage() {
  return ReadSetting(ProgramPath("sysset.ini"), "vextoraset", "homepage", "");
}

void OpenCompanyHomePage() {
  const std::string address = CompanyHomePage();
  if (!IsWebAddress(address)) {
    ShowMessage("公司主页地址未设置或无效，只能打开 http 或 https 地址！", 2);
    return;
  }
  if (!OpenWebAddress(address)) ShowMessage(kNoBrowser, 2);
}

void BindSystemMenus(QMainWindow* window) {
  auto* helpLabel = FindComponentAs<QLabel>(window, "主_帮助_标签");
  auto* homeLabel = FindComponentAs<QLabel>(window, "主_公司主页_标签");
  // Parented to the window, the filter lives as long as the window does, and one object serves the
  // window and both labels.
  auto* events = new MainWindowEvents(window, helpLabel, homeLabel);
  window->installEventFilter(events);
  for (QLabel* label : {helpLabel, homeLabel}) {
    if (!label) continue;
    label->setCursor(Qt::PointingHandCursor);
    label->installEventFilter(events);
  }

  // Actions are looked up by object name, and a menu item missing from the form is skipped without
  // error.
  auto bind = [window](const char* name, auto handler) {
    if (auto* action = window->findChild<QAction*>(QString::fromUtf8(name)))
      QObject::connect(action, &QAction::triggered, window, handler);
  };
  bind("退出", [window] { RunExitSequence(Shell().mainDatabase, HandleOf(window)); });
  // Logout receives the command line that starts the program again.
  bind("注销", [] { Logout(RestartCommandLine()); });
  bind("系统帮助", [] { OpenSystemHelp(); });
  bind("系统客户端配置帮助", [] { OpenClientConfigHelp(); });
  bind("新手向导", [window] { CallSuiteModule(window, "guidewiz.so", "系统新手向导"); });
  bind("备份与恢复", [window] { CallBackupModule(HandleOf(window)); });
  bind("个人设置", [window] { CallSuiteModule(window, "profdesk.so", "个人设置"); });
  bind("访问公司主页", [] { OpenCompanyHomePage(); });

  // A window that goes away tells the chat client to end.
  QObject::connect(window, &QObject::destroyed, [] { EndChatClientIfPresent(); });

  // The account-check tick is bound only when the form has 时钟3.
  if (auto* timer = FindComponentAs<TimerComponent>(window, "时钟3"))
    QObject::connect(timer, &TimerComponent::tick, timer, [] { SessionCheckTick(); });
}

}  // namespace vx
