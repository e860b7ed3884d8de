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
  // Loads the stored window without a parent and runs its created handler,
  // the whole start-up of the window (the account check included); the
  // handler ends the program on the failures it names. The window is not
  // shown yet: ShowMaximised() does that once the handler has returned, so
  // the first size change follows the filled status bar and nothing of the
  // window is seen by an account the check refuses.
  static MainWindow* Load();

  QMainWindow* window() const { return window_; }
  // The platform handle modules receive as their first argument.
  intptr_t handle() const;

  // Shows the window maximised, once (later calls do nothing). After its
  // first frame, from the event loop, the start-up ends: the reminder pop-up
  // when reminders were due, then the beginner's wizard when the
  // workstation's setting asks for it, each over the painted main window.
  void ShowMaximised();

 private:
  explicit MainWindow(QMainWindow* window);
  void BindHandlers();
  void WindowCreated();
  // The end of the start-up, once the shown window has painted its first
  // frame.
  void FinishStartup();

  // Launch handlers of the trees and lists. Tree items and list rows carry
  // the module's identity card as their data (Qt::UserRole of a tree item,
  // ListView::rowData of a row).
  void TreeItemActivated(QTreeWidgetItem* item);
  // A row of the module list or, with `reportList`, of the report list.
  void ListRowActivated(ListView* list, bool reportList);

  QMainWindow* window_ = nullptr;
  bool shown_ = false;
  // What the created handler left for after the first frame.
  bool remindersDue_ = false;
  bool wizardDue_ = false;
};

// The one main window (nullptr before it is loaded).
MainWindow* TheMainWindow();

}  // namespace vx
