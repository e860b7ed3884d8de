/*
 * Runs the modal module chooser and the home page's module and report list handlers. The chooser
 * fills its list from its own database component. On confirm it saves the ticked rows as the
 * login's recent modules. The main window's handlers reopen it and reload the lists from the
 * shell's main database.
 */
#include "desktop/module_chooser_window.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <iostream>

#include "desktop/form_components.h"
#include "desktop/my_modules.h"
#include "desktop/shell_globals.h"
#include "platform/ui/form_loader.h"
#include "platform/ui/list_view.h"
#include "platform/ui/window_frame.h"
#include "shared/database_connection.h"
#include "shared/messages.h"
#include "shared/outage.h"

namespace vx {

// The list's left offset becomes its right and bottom margin as well. For example, a 400 x 300
// background with the list at (10, 40) gives a 380 x 250 list. Negative sizes become 0.
void LayoutModuleChooser(QWidget* window) {
  LayoutWindowFrame(window);
  QWidget* background = FindComponent(window, kFrameBackgroundName);
  QWidget* list = FindComponent(window, "选择列表框1");
  if (!background || !list) return;
  const int left = list->x();
  const int width = background->width() - 2 * left;
  const int height = background->height() - list->y() - left;
  list->resize(width > 0 ? width : 0, height > 0 ? height : 0);
}

ModuleChooserWindow::ModuleChooserWindow(QWidget* parent) {
  RegisterShellFormComponents();
  std::string error;
  QWidget* form = LoadForm("ModuleChooserWindow", parent, &error);
  // When the form is not a QDialog, it is deleted and window_ stays empty, so exec and confirm
  // then do nothing.
  window_.reset(qobject_cast<QDialog*>(form));
  if (!window_) {
    delete form;
    std::cerr << "ModuleChooserWindow: " << error << std::endl;
    return;
  }
  QDialog* w = window_.get();
  w->setWindowTitle(QStringLiteral("选择模块"));
  BindWindowFrame(w);

  auto* component = FindComponentAs<DatabaseComponent>(w, "外部数据库");
  if (!component || ConnectDatabase(component->database()) != 1) EndForFailedConnection();
  list_ = FindComponentAs<QListWidget>(w, "选择列表框1");
  allBox_ = FindComponentAs<QCheckBox>(w, "模块选择_选择框");
  // A failed fill is only reported; the chooser still lays out and opens.
  if (list_ && !FillModuleChooser(component->database(), *list_)) TellDatabaseUnreachable();
  LayoutModuleChooser(w);

  if (allBox_) connect(allBox_, &QCheckBox::clicked, this, &ModuleChooserWindow::toggleAll);
  if (auto* ok = FindComponentAs<QPushButton>(w, "模块选择_确定_按钮"))
    connect(ok, &QPushButton::clicked, this, &ModuleChooserWindow::confirm);
}

ModuleChooserWindow::~ModuleChooserWindow() = default;

void ModuleChooserWindow::exec() {
  if (!window_) return;
  window_->setModal(true);
  window_->exec();
}

// With the box ticked, every row becomes ticked. With it unticked, each row flips.
void ModuleChooserWindow::toggleAll() {
  if (!list_ || !allBox_) return;
  const bool tickAll = allBox_->isChecked();
  for (int i = 0; i < list_->count(); ++i) {
    QListWidgetItem* item = list_->item(i);
    const bool ticked = item->checkState() == Qt::Checked;
    item->setCheckState(tickAll || !ticked ? Qt::Checked : Qt::Unchecked);
  }
}

void ModuleChooserWindow::confirm() {
  if (!window_) return;
  std::vector<RecentModuleRecord> records;
  if (list_) {
    for (int i = 0; i < list_->count(); ++i) {
      QListWidgetItem* item = list_->item(i);
      if (item->checkState() != Qt::Checked) continue;
      // The row text is paired with its Qt::UserRole number written as decimal text. A row without
      // a number gives "0".
      records.push_back({item->text().toStdString(),
                         std::to_string(item->data(Qt::UserRole).toLongLong())});
    }
  }
  // A login that cannot name a file is treated like a file that cannot be made.
  if (const std::optional<std::string> path = CurrentRecentModulesPath())
    SaveRecentModules(*path, records);
  else
    ShowMessage("创建模块列表出错！");
  window_->close();
}

void OpenModuleChooser(QWidget* parent) {
  // exec blocks until the dialog closes, so callers act only after the choice has been saved.
  ModuleChooserWindow chooser(parent);
  chooser.exec();
}

}  // namespace vx

namespace vx {

bool LoadMyModulesAndReports(QWidget* w) {
  // Returns false only when the report list fails to load, because the module load reports no
  // result.
  if (!w || !Shell().mainDatabase) return true;
  if (auto* modules = FindComponentAs<ListView>(w, "模块_超级框"))
    LoadMyModules(*Shell().mainDatabase, *modules);
  if (auto* reports = FindComponentAs<ListView>(w, "报表_超级框"))
    return LoadReportList(*Shell().mainDatabase, *reports);
  return true;
}

void BindMyModulesHandlers(QWidget* w) {
  if (auto* button = FindComponentAs<QAbstractButton>(w, "模块设置_超级按钮"))
    QObject::connect(button, &QAbstractButton::clicked, w, [w] {
      OpenModuleChooser(w);
      auto* modules = FindComponentAs<ListView>(w, "模块_超级框");
      if (modules && Shell().mainDatabase) LoadMyModules(*Shell().mainDatabase, *modules);
    });
  if (auto* button = FindComponentAs<QAbstractButton>(w, "报表刷新_超级按钮"))
    QObject::connect(button, &QAbstractButton::clicked, w, [w] {
      auto* reports = FindComponentAs<ListView>(w, "报表_超级框");
      // A failed reload is reported to the user right away.
      if (reports && Shell().mainDatabase && !LoadReportList(*Shell().mainDatabase, *reports))
        TellDatabaseUnreachable();
    });
}

}  // namespace vx
