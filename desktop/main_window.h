#pragma once
// The main window of the desktop: the stored window "MainWindow", its created
// handler (the start-up sequence that fills it) and the handlers bound to its
// controls. One instance lives for the whole run.
#include <QObject>
#include <cstdint>

class QMainWindow;
class QTreeWidgetItem;

namespace vx {

class ListView;

class MainWindow : public QObject {
  Q_OBJECT

 public:
  // Loads the stored window without a parent and runs its created handler;
  // the handler ends the program on the failures it names. The handler shows
  // the window (ShowMaximised) and lets it paint before it calls an outside
  // module that opens a window of its own (the reminder pop-up, the
  // beginner's wizard), so that the main window is on screen behind it and
  // that window's building does not hold it back; otherwise it is not shown
  // yet and ShowMaximised() does that once the handler has returned. Either
  // way the first size change follows the filled status bar.
  static MainWindow* Load();

  QMainWindow* window() const { return window_; }
  // The platform handle modules receive as their first argument.
  intptr_t handle() const;

  // Shows the window maximised, once (later calls do nothing).
  void ShowMaximised();

 private:
  explicit MainWindow(QMainWindow* window);
  void BindHandlers();
  void WindowCreated();
  // Shows the window and lets it paint its first frame before a module's
  // window opens over it (whose building would otherwise hold it back).
  void ShowBeforeModuleWindow();

  // Launch handlers of the trees and lists. Tree items and list rows carry
  // the module's identity card as their data (Qt::UserRole of a tree item,
  // ListView::rowData of a row).
  void TreeItemActivated(QTreeWidgetItem* item);
  // A row of the module list or, with `reportList`, of the report list.
  void ListRowActivated(ListView* list, bool reportList);

  QMainWindow* window_ = nullptr;
  bool shown_ = false;
};

// The one main window (nullptr before it is loaded).
MainWindow* TheMainWindow();

}  // namespace vx
