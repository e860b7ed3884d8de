#pragma once
// The main window's components that have no picture of their own: the
// database component, the timers and the client socket. Stored windows name
// them like any other control; the form loader creates them as hidden
// holders of the real object.
#include <QTcpSocket>
#include <QTimer>
#include <QWidget>

#include "platform/odbc/database_ref.h"

namespace vx {

// Holds the window's own database connection (`外部数据库`).
class DatabaseComponent : public QWidget {
  Q_OBJECT

 public:
  explicit DatabaseComponent(QWidget* parent = nullptr);
  DatabaseRef& database() { return database_; }

 private:
  DatabaseRef database_;
};

// A timer; an interval of 0 (as stored) means stopped. Each tick comes
// through the message loop, also while a modal window or an outside
// module's window is open. Its handlers run inside the timer's event, and
// Qt delivers no event of the same timer before that one has returned.
class TimerComponent : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int interval READ interval WRITE setInterval)

 public:
  explicit TimerComponent(QWidget* parent = nullptr);
  int interval() const { return interval_; }
  // Restarts the timer with the new period; 0 stops it.
  void setInterval(int milliseconds);
  QTimer& timer() { return timer_; }

 signals:
  void tick();

 private:
  QTimer timer_;
  int interval_ = 0;
};

// The client connection to the message server (`客户1`).
class ClientSocketComponent : public QWidget {
  Q_OBJECT

 public:
  explicit ClientSocketComponent(QWidget* parent = nullptr);
  QTcpSocket& socket() { return socket_; }

 private:
  QTcpSocket socket_;
};

// Registers the three kinds with the form loader (VxDatabaseComponent,
// VxTimerComponent, VxClientSocketComponent); safe to call more than once.
void RegisterShellFormComponents();

}  // namespace vx
