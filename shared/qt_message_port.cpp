#include "shared/qt_message_port.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <iostream>

#include "shared/message_dialog.h"

namespace vx {
namespace {

// Widgets need a QApplication (not just a core application).
bool HaveWidgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

QMessageBox::Icon BoxIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::Information: break;
  }
  return QMessageBox::Information;
}

// Texts are plain: "<" in a message must not start markup; "\r\n" is one break.
QString BoxText(const std::string& text) {
  QString s = QString::fromStdString(text);
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return s;
}

// The buttons speak the system's language, as the error dialog's do.
const QString kOkText = QStringLiteral("确定");
const QString kCancelText = QStringLiteral("取消");

void PrepareBox(QMessageBox& box, const std::string& title, const std::string& text) {
  box.setWindowTitle(QString::fromStdString(title));
  box.setTextFormat(Qt::PlainText);
  box.setText(BoxText(text));
  box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

}  // namespace

void QtMessagePort::messageBox(const std::string& title, const std::string& text,
                               MessageIcon icon) {
  if (!HaveWidgets()) {
    std::cerr << title << ": " << text << std::endl;
    return;
  }
  QMessageBox box;
  box.setIcon(BoxIcon(icon));
  PrepareBox(box, title, text);
  box.setStandardButtons(QMessageBox::Ok);
  box.button(QMessageBox::Ok)->setText(kOkText);
  box.exec();
}

bool QtMessagePort::confirmBox(const std::string& title, const std::string& text) {
  if (!HaveWidgets()) {
    std::cerr << title << ": " << text << std::endl;
    return false;
  }
  QMessageBox box;
  box.setIcon(QMessageBox::Question);
  PrepareBox(box, title, text);
  QPushButton* ok = box.addButton(QMessageBox::Ok);
  QPushButton* cancel = box.addButton(QMessageBox::Cancel);
  ok->setText(kOkText);
  cancel->setText(kCancelText);
  box.setDefaultButton(ok);
  // Esc and the close box both count as Cancel.
  box.setEscapeButton(cancel);
  box.exec();
  return box.clickedButton() == ok;
}

void QtMessagePort::errorDialog(const std::string& message, const std::string& details) {
  if (!HaveWidgets()) {
    std::cerr << message << "\n" << details << std::endl;
    return;
  }
  MessageDialog dialog(message, details);
  if (!dialog.window()) {
    std::cerr << message << "\n" << details << std::endl;
    return;
  }
  dialog.exec();
}

std::optional<double> AskNumberInBox(QWidget* parent, const std::string& title,
                                     const std::string& prompt, double preset) {
  if (!HaveWidgets()) return std::nullopt;
  QInputDialog box(parent);
  box.setWindowTitle(QString::fromStdString(title));
  box.setLabelText(QString::fromStdString(prompt));
  box.setInputMode(QInputDialog::DoubleInput);
  box.setDoubleRange(-1e12, 1e12);
  box.setDoubleDecimals(4);
  box.setDoubleValue(preset);
  box.setOkButtonText(kOkText);
  box.setCancelButtonText(kCancelText);
  if (box.exec() != QDialog::Accepted) return std::nullopt;
  return box.doubleValue();
}

void InstallQtMessagePort() {
  static QtMessagePort port;
  SetDefaultMessagePort(&port);
}

}  // namespace vx
