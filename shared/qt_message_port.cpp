#include "shared/qt_message_port.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>
#include <QStyle>
#include <algorithm>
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

// The width a window needs for its whole title in the window manager's title
// bar: the title drawn bold, as title bars draw it, a quarter larger than the
// program's own text (title bars often use a larger font), beside room for
// the window's icon and its buttons.
int TitleBarWidth(const QWidget& window) {
  QFont font = QApplication::font("QMdiSubWindowTitleBar");
  font.setBold(true);
  if (font.pointSizeF() > 0)
    font.setPointSizeF(font.pointSizeF() * 1.25);
  else
    font.setPixelSize(font.pixelSize() * 5 / 4);
  const int bar = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
  return QFontMetrics(font).horizontalAdvance(window.windowTitle()) + 6 * std::max(bar, 24);
}

// A box sizes itself to its text and buttons when it shows; a strut as wide
// as the title bar needs keeps it from being narrower. A message box lays
// its contents out anew when they change, so this comes last.
void KeepTitleWhole(QDialog& box) {
  QLayout* layout = box.layout();
  if (!layout) return;
  const QMargins margins = layout->contentsMargins();
  auto* strut = new QSpacerItem(TitleBarWidth(box) - margins.left() - margins.right(), 0, QSizePolicy::Fixed,
                                QSizePolicy::Minimum);
  if (auto* grid = qobject_cast<QGridLayout*>(layout))
    grid->addItem(strut, grid->rowCount(), 0, 1, grid->columnCount());
  else
    layout->addItem(strut);
}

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
  KeepTitleWhole(box);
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
  KeepTitleWhole(box);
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
  KeepTitleWhole(box);
  if (box.exec() != QDialog::Accepted) return std::nullopt;
  return box.doubleValue();
}

void InstallQtMessagePort() {
  static QtMessagePort port;
  SetDefaultMessagePort(&port);
}

}  // namespace vx
