/*
 * Builds the error dialog from the stored form "MessageDialog", owning the loaded QDialog and
 * finding its text boxes and three buttons by component name. The details box is shown or hidden
 * by height alone. toggleDetails switches the window between the collapsed and expanded heights,
 * and layout gives the details box whatever height is left, hiding it when none is. An event
 * filter on the buttons turns the Left and Right keys into moves of the default mark. If the form
 * fails to load, every method returns early and exec shows nothing.
 */
#include "shared/message_dialog.h"

#include <QDialog>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <iostream>

#include "platform/os/end_program.h"
#include "platform/ui/form_loader.h"

namespace vx {
namespace {

constexpr const char* kDetailsName = "编辑框2";

}  // namespace

int ToggledMessageDialogHeight(int currentHeight) {
  // Example: 311 gives 186. 186, or any other height such as a resized 250, gives 311.
  return currentHeight == kMessageDialogExpandedHeight ? kMessageDialogCollapsedHeight
                                                       : kMessageDialogExpandedHeight;
}

MessageDialogGeometry LayoutMessageDialog(int width, int height,
                                          const MessageDialogGeometry& current) {
  MessageDialogGeometry g = current;
  g.frame = LayoutWindowFrame(width, height, current.frame);
  // The box keeps its top and left and reaches down to the background's bottom, less a margin
  // equal to its left offset. Example: background height 300, top 150, left 10 gives 140.
  g.details.setHeight(g.frame.background.height() - g.details.top() - g.details.left());
  return g;
}

MessageDialog::MessageDialog(const std::string& message, const std::string& details) {
  std::string error;
  QWidget* form = LoadForm("MessageDialog", nullptr, &error);
  // qobject_cast gives null when the form is not a QDialog. The loaded widget is then deleted
  // below, because window_ has not taken it.
  window_.reset(qobject_cast<QDialog*>(form));
  if (!window_) {
    delete form;
    std::cerr << "MessageDialog: " << error << std::endl;
    return;
  }
  QDialog* w = window_.get();
  w->setWindowTitle(QStringLiteral("信息"));
  BindWindowFrame(w);

  if (auto* box = FindComponentAs<QPlainTextEdit>(w, "编辑框1"))
    box->setPlainText(QString::fromStdString(message));
  if (auto* box = FindComponentAs<QPlainTextEdit>(w, kDetailsName))
    box->setPlainText(QString::fromStdString(details));

  buttons_[0] = FindComponentAs<QPushButton>(w, "按钮3");
  buttons_[1] = FindComponentAs<QPushButton>(w, "按钮1");
  buttons_[2] = FindComponentAs<QPushButton>(w, "按钮2");
  // Buttons missing from the form are skipped. autoDefault is turned off so that focus alone does
  // not make a button the default; the mark is set explicitly and moved by moveDefault.
  for (QPushButton* b : buttons_) {
    if (!b) continue;
    b->setAutoDefault(false);
    b->installEventFilter(this);
  }
  if (buttons_[0]) connect(buttons_[0], &QPushButton::clicked, this, &MessageDialog::toggleDetails);
  if (buttons_[1]) connect(buttons_[1], &QPushButton::clicked, w, &QDialog::reject);
  // The user's own way out of a failing program: ends at once, nothing else runs.
  if (buttons_[2]) connect(buttons_[2], &QPushButton::clicked, [] { EndProgram(kExitNormal); });

  // The window always starts at the collapsed height, and layout runs once so the details box is
  // hidden before the first show.
  w->resize(w->width(), kMessageDialogCollapsedHeight);
  layout();
  if (buttons_[1]) {
    buttons_[1]->setDefault(true);
    buttons_[1]->setFocus();
  }
}

MessageDialog::~MessageDialog() = default;

void MessageDialog::exec() {
  if (!window_) return;
  window_->setModal(true);
  // The focus set before the window was shown is given again when it shows.
  if (buttons_[1]) buttons_[1]->setFocus();
  window_->exec();
}

void MessageDialog::layout() {
  QDialog* w = window_.get();
  if (!w) return;
  MessageDialogGeometry current;
  // Without a readable frame, nothing is moved.
  if (!ReadWindowFrame(w, &current.frame)) return;
  QWidget* details = FindComponent(w, kDetailsName);
  if (details) current.details = details->geometry();
  const MessageDialogGeometry g = LayoutMessageDialog(w->width(), w->height(), current);
  ApplyWindowFrame(w, g.frame);
  if (details) {
    // Folded in, the computed height is below zero: the box is not shown.
    const int h = g.details.height();
    details->setGeometry(g.details.x(), g.details.y(), g.details.width(), h > 0 ? h : 0);
    details->setVisible(h > 0);
  }
}

void MessageDialog::toggleDetails() {
  QDialog* w = window_.get();
  if (!w) return;
  w->resize(w->width(), ToggledMessageDialogHeight(w->height()));
  layout();
}

bool MessageDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Only Left and Right on a button are consumed. Every other event goes on to the base filter.
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
      if (auto* button = qobject_cast<QPushButton*>(watched)) {
        moveDefault(button, key);
        return true;
      }
    }
  }
  return QObject::eventFilter(watched, event);
}

void MessageDialog::moveDefault(QPushButton* from, int key) {
  int index = -1;
  for (int i = 0; i < 3; ++i)
    if (buttons_[i] == from) index = i;
  if (index < 0) return;
  // buttons_ holds 按钮3, 按钮1, 按钮2, and adding 2 modulo 3 steps back by one. Example: Left from
  // index 0 gives 2, and Right from 2 gives 0.
  const int step = key == Qt::Key_Left ? 2 : 1;  // left-to-right order, wrapping
  QPushButton* to = buttons_[(index + step) % 3];
  // A missing neighbour leaves the default mark where it was.
  if (!to) return;
  from->setDefault(false);
  to->setDefault(true);
  to->setFocus();
}

}  // namespace vx
