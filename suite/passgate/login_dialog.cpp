/*
 * Builds a modal dialog with a login field, a masked password field, a red notice label and 登录/取消
 * buttons, then runs it until it ends. Each 登录 click calls CheckLogin: an accepted login fills
 * `user` and accepts the dialog, an unreadable database ends the dialog with its own result code,
 * and any other verdict shows its text and waits for another try. The dialog's exec() result is
 * then mapped to a LoginDialogEnd.
 */
#include "suite/passgate/login_dialog.h"

#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "suite/passgate/login_check.h"

namespace vx {

LoginDialogEnd RunLoginDialog(DatabaseRef& db, QWidget* parent, SignedInUser& user) {
  QDialog dialog(parent);
  dialog.setObjectName("登录窗口");
  dialog.setWindowTitle(QString::fromUtf8("系统登录"));
  dialog.setModal(true);
  dialog.setMinimumWidth(320);

  auto* layout = new QVBoxLayout(&dialog);
  auto* form = new QFormLayout;
  auto* login = new QLineEdit(&dialog);
  login->setObjectName("登录名_编辑框");
  auto* password = new QLineEdit(&dialog);
  password->setObjectName("密码_编辑框");
  password->setEchoMode(QLineEdit::Password);
  form->addRow(QString::fromUtf8("登录名："), login);
  form->addRow(QString::fromUtf8("密  码："), password);
  layout->addLayout(form);

  auto* notice = new QLabel(&dialog);
  notice->setObjectName("提示_标签");
  notice->setStyleSheet("color: #b00000;");
  layout->addWidget(notice);

  auto* buttons = new QHBoxLayout;
  auto* ok = new QPushButton(QString::fromUtf8("登录"), &dialog);
  ok->setObjectName("登录_按钮");
  ok->setDefault(true);
  auto* cancel = new QPushButton(QString::fromUtf8("取消"), &dialog);
  cancel->setObjectName("取消_按钮");
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);

  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  // The dialog's result when the accounts cannot be read.
  constexpr int kDatabaseFailed = QDialog::Accepted + 1;
  // Capturing by reference holds because exec() runs inside this function, so db, user and the
  // widgets outlive every click.
  QObject::connect(ok, &QPushButton::clicked, &dialog, [&] {
    // Only the login name is trimmed; the password goes as typed, so spaces in it count.
    const std::string name = login->text().trimmed().toStdString();
    const LoginOutcome outcome = CheckLogin(db, name, password->text().toStdString());
    if (outcome.verdict == LoginVerdict::Accepted) {
      user.login = name;
      user.role = outcome.role;
      dialog.accept();
      return;
    }
    if (outcome.verdict == LoginVerdict::DatabaseFailed) {
      // exec() returns this value, which is 2 since QDialog::Accepted is 1; Rejected is 0, so none
      // of these values collide.
      dialog.done(kDatabaseFailed);
      return;
    }
    notice->setText(QString::fromStdString(LoginVerdictText(outcome.verdict)));
    // The name stays in its field and only the password must be typed again.
    password->clear();
    password->setFocus();
  });
  switch (dialog.exec()) {
    case QDialog::Accepted: return LoginDialogEnd::SignedIn;
    case kDatabaseFailed: return LoginDialogEnd::DatabaseFailed;
    // Rejected, from 取消, Escape or closing the window, ends here.
    default: return LoginDialogEnd::Cancelled;
  }
}

}  // namespace vx
