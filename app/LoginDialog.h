// TLoginDialog: the database login, asked once when the alias has a user name.
#pragma once

#include <string>

#include "app/DialogFrame.h"

class QLineEdit;

namespace app {

class TLoginDialog : public FixedDialog {
 public:
  TLoginDialog(const QString& databaseName, const QString& userName);

  QLineEdit* UserNameEdit() const { return userName_; }
  QLineEdit* PasswordEdit() const { return password_; }

 private:
  QLineEdit* userName_;
  QLineEdit* password_;
};

// The data layer's login prompt: false when cancelled; on OK the typed
// user name and password.
bool AskLogin(const std::string& databaseName, std::string& userName, std::string& password);

}  // namespace app
