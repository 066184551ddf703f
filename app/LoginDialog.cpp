/*
 * Asks for a user name and password in a modal dialog and hands them back through the caller's
 * strings. The constructor fills the name edit from the caller's value, and AskLogin reads both
 * edits after the dialog has closed but while it still exists.
 */
#include "app/LoginDialog.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/Modal.h"

namespace app {

namespace {
constexpr int kMaxLength = 31;
}

TLoginDialog::TLoginDialog(const QString& databaseName, const QString& userName)
    : FixedDialog(QStringLiteral("Database Login")) {
  setObjectName("LoginDialog");
  auto* database = new QHBoxLayout;
  database->addWidget(new QLabel(QStringLiteral("Database:"), this));
  auto* name = new QLabel(databaseName, this);
  // A label guesses its format by default; plain text shows a name containing tags literally.
  name->setTextFormat(Qt::PlainText);
  name->setObjectName("DatabaseName");
  database->addWidget(name);
  database->addStretch();

  auto* rule = new QFrame(this);
  rule->setFrameShape(QFrame::HLine);
  rule->setFrameShadow(QFrame::Sunken);

  // A longer name given by the caller is shortened as well: of 40 characters the first 31 stay,
  // and OK returns that shortened name.
  userName_ = new QLineEdit(userName.left(kMaxLength), this);
  userName_->setMaxLength(kMaxLength);
  password_ = NewSecretEdit(this);
  password_->setMaxLength(kMaxLength);
  auto* userLabel = new QLabel(QStringLiteral("&User Name:"), this);
  // The buddy makes the label's "&" letter move the focus to the edit.
  userLabel->setBuddy(userName_);
  auto* passwordLabel = new QLabel(QStringLiteral("&Password:"), this);
  passwordLabel->setBuddy(password_);
  auto* fields = new QGridLayout;
  fields->addWidget(userLabel, 0, 0);
  fields->addWidget(userName_, 0, 1);
  fields->addWidget(passwordLabel, 1, 0);
  fields->addWidget(password_, 1, 1);

  QPushButton* ok = nullptr;
  QPushButton* cancel = nullptr;
  QHBoxLayout* buttons = NewOkCancelRow(ok, cancel);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(database);
  layout->addWidget(rule);
  layout->addLayout(fields);
  layout->addLayout(buttons);

  // The caret starts in the password, or in the user name when that is empty.
  (userName_->text().isEmpty() ? userName_ : password_)->setFocus();
}

bool AskLogin(const std::string& databaseName, std::string& userName, std::string& password) {
  TLoginDialog dialog(QString::fromStdString(databaseName), QString::fromStdString(userName));
  // On cancel both strings keep the values the caller passed in.
  if (ui::ExecModal(dialog) != QDialog::Accepted) return false;
  userName = dialog.UserNameEdit()->text().toStdString();
  password = dialog.PasswordEdit()->text().toStdString();
  return true;
}

}  // namespace app
