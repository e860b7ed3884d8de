#pragma once
// The window "选择模块": every module the user's role may see as a ticked
// list; "确定" stores the ticked ones as the user's "我的模块". It opens its own
// database connection each time and keeps it while it is open.
#include <QObject>
#include <memory>

class QCheckBox;
class QDialog;
class QListWidget;
class QWidget;

namespace vx {

class ModuleChooserWindow : public QObject {
  Q_OBJECT

 public:
  // Loads the stored window and runs its created handler: the connection
  // (a failure shows its message and ends the program), the list, the layout.
  explicit ModuleChooserWindow(QWidget* parent = nullptr);
  ~ModuleChooserWindow() override;

  QDialog* window() const { return window_.get(); }
  // Shows the window modally; returns when it is closed.
  void exec();

  // 模块选择_选择框 clicked: checked ticks every item, cleared inverts every tick.
  void toggleAll();
  // 模块选择_确定_按钮 clicked: stores the ticked items, then closes.
  void confirm();

 private:
  std::unique_ptr<QDialog> window_;
  QListWidget* list_ = nullptr;
  QCheckBox* allBox_ = nullptr;
};

// The frame, then the list filling the frame's background with the list's
// own left margin on the right and at the bottom.
void LayoutModuleChooser(QWidget* window);

// Opens the chooser modally over `parent`.
void OpenModuleChooser(QWidget* parent);

}  // namespace vx

namespace vx {

// The main window's 模块设置_超级按钮 (the chooser, then the module list is
// reloaded whether or not it saved) and 报表刷新_超级按钮 (reloads the report
// list), both on the main connection.
void BindMyModulesHandlers(QWidget* mainWindow);

// Start-up: the module list `模块_超级框` and the report list `报表_超级框`;
// false when the database could not be reached.
bool LoadMyModulesAndReports(QWidget* mainWindow);

}  // namespace vx
