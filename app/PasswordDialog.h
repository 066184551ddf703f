// TPasswordDialog: edits the table password list when a table asks for one.
#pragma once

#include <string>
#include <vector>

#include "app/DialogFrame.h"

class QLineEdit;
class QPushButton;

namespace app {

class TPasswordDialog : public FixedDialog {
 public:
  explicit TPasswordDialog(std::vector<std::string>& passwords);

  QLineEdit* Edit() const { return edit_; }
  QPushButton* AddButton() const { return add_; }
  QPushButton* RemoveButton() const { return remove_; }
  QPushButton* RemoveAllButton() const { return removeAll_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }

 private:
  void UpdateButtons();
  void AddPassword();

  std::vector<std::string>& passwords_;
  bool added_ = false;  // a password was added since the dialog opened
  QLineEdit* edit_;
  QPushButton* add_;
  QPushButton* remove_;
  QPushButton* removeAll_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

// The data layer's table password prompt: false when cancelled (passwords
// added before stay in the list).
bool AskTablePassword(std::vector<std::string>& passwords);

}  // namespace app
