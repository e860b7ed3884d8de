#include "desktop/main_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QProgressBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <array>

#include "desktop/account_check.h"
#include "desktop/console_pages.h"
#include "desktop/form_components.h"
#include "desktop/image_set_picture.h"
#include "desktop/left_panel.h"
#include "desktop/main_window_geometry.h"
#include "desktop/main_window_layout.h"
#include "desktop/main_window_texts.h"
#include "desktop/message_server.h"
#include "desktop/module_chooser_window.h"
#include "desktop/module_launcher.h"
#include "desktop/my_modules.h"
#include "desktop/navigation_tree_handlers.h"
#include "desktop/navigation_trees.h"
#include "desktop/program_hooks.h"
#include "desktop/reminders.h"
#include "desktop/shell_database.h"
#include "desktop/shell_globals.h"
#include "desktop/splash_window.h"
#include "desktop/startup_settings.h"
#include "desktop/status_bar.h"
#include "desktop/system_menus.h"
#include "desktop/workbench.h"
#include "platform/os/end_program.h"
#include "platform/os/program_folder.h"
#include "platform/ui/first_paint.h"
#include "platform/ui/form_loader.h"
#include "platform/ui/list_view.h"
#include "platform/ui/picture_button.h"
#include "shared/database_connection.h"
#include "shared/local_files.h"
#include "shared/messages.h"
#include "shared/outage.h"
#include "shared/sql_operations.h"
#include "shared/sql_text.h"

namespace vx {
namespace {

MainWindow* g_mainWindow = nullptr;

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The stored tree keeps each item's data in its whatsThis text, the one free
// text a stored item carries; it moves to the data role once at load.
void MoveStoredItemData(QTreeWidget* tree) {
  if (!tree) return;
  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    QTreeWidgetItem* item = *it;
    const QString stored = item->whatsThis(0);
    item->setData(0, Qt::UserRole, stored.toLongLong());
    item->setWhatsThis(0, QString());
  }
}

// The window takes the keyboard in the control a user starts from: the tree
// of the left panel's page shown (the window itself when there is none).
void FocusStartControl(QMainWindow* w) {
  auto* panel = FindComponentAs<QTabWidget>(w, "选择夹1");
  QWidget* page = panel ? panel->currentWidget() : nullptr;
  if (auto* tree = page ? page->findChild<QTreeWidget*>() : nullptr)
    tree->setFocus(Qt::OtherFocusReason);
  else
    w->setFocus();
}

}  // namespace

MainWindow* TheMainWindow() { return g_mainWindow; }

MainWindow::MainWindow(QMainWindow* window) : QObject(window), window_(window) {}

intptr_t MainWindow::handle() const { return static_cast<intptr_t>(window_->winId()); }

MainWindow* MainWindow::Load() {
  RegisterShellFormComponents();
  std::string error;
  auto* form = qobject_cast<QMainWindow*>(LoadForm("MainWindow", nullptr, &error));
  if (!form) {
    ShowMessage("主窗口无法建立：" + error, 2);
    EndProgram(kExitError);
  }
  auto* shell = new MainWindow(form);
  g_mainWindow = shell;
  shell->BindHandlers();
  shell->WindowCreated();
  return shell;
}

void MainWindow::BindHandlers() {
  BindSystemMenus(window_);
  BindMyModulesHandlers(window_);
  BindReminderHandlers(window_);
  if (auto* cooperation = FindComponentAs<QTreeWidget>(window_, "协作_树型框")) {
    MoveStoredItemData(cooperation);
    cooperation->expandAll();
  }
  for (const char* name : {"业务_树型框", "管理_树型框", "协作_树型框"})
    ShowWholeItemTexts(FindComponentAs<QTreeWidget>(window_, name));
  for (const char* name : {"业务_树型框", "协作_树型框"}) {
    if (auto* tree = FindComponentAs<QTreeWidget>(window_, name))
      connect(tree, &QTreeWidget::itemActivated, this,
              [this](QTreeWidgetItem* item, int) { TreeItemActivated(item); });
  }
  BindMainWindowGeometry(window_);
  BindMainWindowLayout(window_);
  BindConsolePageHandlers(window_, this);
  BindNavigationTrees(window_, [this] { return handle(); });
  // The buttons above the left panel choose its page.
  BindLeftPanelButtons(window_, this);
  for (const char* name : {"模块_超级框", "报表_超级框"}) {
    auto* list = FindComponentAs<ListView>(window_, name);
    if (!list) continue;
    const bool reports = std::string(name) == "报表_超级框";
    connect(list, &ListView::cellActivated, this,
            [this, list, reports](int, int) { ListRowActivated(list, reports); });
  }
}

void MainWindow::ListRowActivated(ListView* list, bool reportList) {
  // Whatever row is current; without one the texts are empty and the lookup
  // finds nothing.
  const int row = list->selectedRow();
  const std::string name = row >= 0 ? list->cellText(row, 0) : std::string();
  const std::string id = row >= 0 ? std::to_string(list->rowData(row)) : std::string();
  // A module of "我的模块" opens only when the user's role may see it; one
  // whose role the database could not be reached for opens nothing either,
  // and says so.
  DatabaseRef* db = Shell().mainDatabase;
  if (!reportList && db) {
    if (row < 0) return;
    const Answer<bool> may = MayLaunchMyModule(*db, name, list->rowData(row));
    if (may.unreachable()) return TellDatabaseUnreachable();
    if (!may.value()) return;
  }
  std::optional<std::string> argument3;
  if (reportList && db) {
    const Answer<std::string> report = SelectField(*db, "system_bb", "ID", "[模块身份证]=" + Quote(id));
    if (report.unreachable()) return TellDatabaseUnreachable();
    argument3 = report.value();
  }
  LaunchModule(name, id, handle(), ShellConnectionRef(), argument3);
}

void MainWindow::TreeItemActivated(QTreeWidgetItem* item) {
  // Only leaves launch; an item with children only opens and closes.
  if (!item || item->childCount() > 0) return;
  LaunchModule(item->text(0).toStdString(),
               std::to_string(item->data(0, Qt::UserRole).toLongLong()), handle(),
               ShellConnectionRef());
}

void MainWindow::WindowCreated() {
  QMainWindow* w = window_;
  // Shown maximised (after this handler); the size limits (never smaller
  // than the design size, never larger than the screen) hold from the load.
  w->setWindowState(Qt::WindowMaximized);

  // The main connection.
  auto* component = FindComponentAs<DatabaseComponent>(w, "外部数据库");
  if (!component || !ConnectMainDatabase(component->database())) EndForFailedConnection();
  DatabaseRef& db = component->database();
  Shell().mainDatabase = &db;
  Shell().databaseRefAddress = reinterpret_cast<intptr_t>(&db);

  // What the start-up reads but could not reach the database for is told
  // once, when the window is ready; it shows what it could read.
  StepReads startup;

  // Pictures, platform label and caption.
  SystemInfoValues system;
  ReadSystemInfoFile(&system);
  UserInfoValues user;
  ReadUserInfoFile(&user);
  ShowPictureBytes(FindComponentAs<QLabel>(w, "图片框1"), system.logoPicture);
  ShowPictureBytes(FindComponentAs<QLabel>(w, "图片框2"), system.bannerPicture);
  const CaptionAndLabel texts = ComposeCaptionAndLabel(
      system.systemName, system.systemSubtitle, user.platformLabel,
      [&db, &startup](const std::string& item) { return startup.take(SystemInfoItem(db, item), ""); });
  if (auto* label = FindComponentAs<QLabel>(w, "标签3")) label->setText(Q(texts.platformLabel));
  w->setWindowTitle(Q(texts.caption));

  // The keyboard focus goes to a control of the window at the end,
  // once the left panel shows its page.
  if (auto* welcome = FindComponentAs<QLabel>(w, "欢迎用户_标签"))
    welcome->setText(Q(WelcomeText(user.loginName)));
  if (auto* rows = FindComponentAs<QLineEdit>(w, "编辑框1")) rows->setText(Q(ReminderRowsText()));
  ShowImageSetPicture(db, FindComponentAs<QLabel>(w, "图片框3"));

  // The long part runs behind the splash window with a busy cursor.
  OpenSplashWindow(w);
  QApplication::setOverrideCursor(Qt::WaitCursor);

  // The panels of the hidden status bar; the layout copies them into
  // the status line at the first size change.
  startup.note(FillStatusBar(db, FindComponentAs<QStatusBar>(w, "状态条1")));

  // The business tree moves the progress bar as it builds.
  startup.note(BuildBusinessTree(db, FindComponentAs<QTreeWidget>(w, "业务_树型框")));

  QDir().mkpath(Q(ProgramPath("Recent")));
  if (QProgressBar* bar = SplashProgressBar()) bar->setValue(100);

  startup.note(
      BuildManagementTree(db, FindComponentAs<QTreeWidget>(w, "管理_树型框"), FindComponentAs<QLabel>(w, "信息_标签")));
  startup.note(HideUnregisteredLeaves(db, FindComponentAs<QTreeWidget>(w, "协作_树型框")));

  // My modules and my reports.
  startup.note(LoadMyModulesAndReports(w));

  RestoreLeftPanel(FindComponentAs<QTabWidget>(w, "选择夹1"),
                   FindComponentAs<QAbstractButton>(w, "业务_超级按钮"),
                   FindComponentAs<QAbstractButton>(w, "管理_超级按钮"),
                   FindComponentAs<QAbstractButton>(w, "协作_超级按钮"));

  // The bar starts again for the workbench, which counts its own rows.
  if (QProgressBar* bar = SplashProgressBar()) {
    bar->setValue(0);
    bar->setMaximum(100);
  }

  // The workbench and its flow pages.
  startup.note(BuildWorkbench(db, w, FindComponentAs<PictureButton>(w, "真_工作台")));

  // Daily pass, seeds, first count and the refresh period of 时钟2. Due
  // reminders are offered in the pop-up once the window is on screen.
  remindersDue_ = StartReminders(db, FindComponentAs<TimerComponent>(w, "时钟2"),
                                 FindComponentAs<QLabel>(w, "提醒数")) != "0";

  // The reminder list, unread rows only.
  startup.note(FillReminderList(db, w, ReminderListStatement(user.loginName, ReminderRowsText())));

  CloseSplashWindow();
  if (startup.unreachable()) TellDatabaseUnreachable();

  // The sign-on at the message server; it may fail unseen.
  if (auto* client = FindComponentAs<ClientSocketComponent>(w, "客户1"))
    SignOnMessageServer(client->socket(), db);

  // The account check, which may end the program here.
  CheckSession(db, ReadUserInfoFile());

  // The account check repeats every five minutes.
  if (auto* timer = FindComponentAs<TimerComponent>(w, "时钟3"))
    timer->setInterval(kSessionCheckPeriodMs);

  QApplication::restoreOverrideCursor();

  // The stored console page; the back button shows above the home page.
  RestoreConsolePage(w);

  FocusStartControl(w);

  // The beginner's wizard: the setting is read (and written when missing)
  // here; the wizard opens once the window is on screen.
  wizardDue_ = WizardRunsAtStart();
}

void MainWindow::ShowMaximised() {
  if (shown_) return;
  shown_ = true;
  new AfterFirstPaint(window_, [this] { FinishStartup(); });
  ShowMainWindowMaximised(window_);
}

void MainWindow::FinishStartup() {
  MainWindowPainted(window_);
  // Each opens a window of its own over the main window.
  if (remindersDue_ && Shell().mainDatabase) OfferDueReminders(*Shell().mainDatabase);
  if (wizardDue_) CallModuleExport("guidewiz.so", "系统新手向导", handle(), ShellConnectionRef(), "", "");
  StartupFinished(window_);
}

}  // namespace vx
