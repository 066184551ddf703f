/*
 * Edits the caller's password list in place through a modal dialog. Add, Remove and Remove all
 * change the list at once, so the dialog's result tells only how it was closed. Each text change
 * and each added password runs UpdateButtons, which derives the enabled buttons from the edit's
 * text and added_.
 */
#include "app/PasswordDialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/Modal.h"

namespace app {

TPasswordDialog::TPasswordDialog(std::vector<std::string>& passwords)
    : FixedDialog(QStringLiteral("Enter password")), passwords_(passwords) {
  setObjectName("PasswordDialog");
  auto* group = new QGroupBox(QStringLiteral("Password"), this);
  edit_ = NewSecretEdit(group);
  // The group's title is the edit's only label: screen readers name it so.
  edit_->setAccessibleName(group->title());
  add_ = new QPushButton(QStringLiteral("&Add"), group);
  remove_ = new QPushButton(QStringLiteral("&Remove"), group);
  removeAll_ = new QPushButton(QStringLiteral("Re&move all"), group);
  auto* inGroup = new QGridLayout(group);
  inGroup->addWidget(edit_, 0, 0, 1, 3);
  inGroup->addWidget(add_, 1, 0);
  inGroup->addWidget(remove_, 1, 1);
  inGroup->addWidget(removeAll_, 1, 2);

  QHBoxLayout* buttons = NewOkCancelRow(ok_, cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addLayout(buttons);

  connect(edit_, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
  connect(add_, &QPushButton::clicked, this, [this] {
    // The password is read before the edit is cleared, and added_ is already set when clearing
    // triggers UpdateButtons, so OK stays enabled.
    AddPassword();
    edit_->clear();
  });
  connect(remove_, &QPushButton::clicked, this, [this] {
    const std::string text = edit_->text().toStdString();
    passwords_.erase(std::remove(passwords_.begin(), passwords_.end(), text), passwords_.end());
    edit_->clear();
  });
  connect(removeAll_, &QPushButton::clicked, this, [this] { passwords_.clear(); });
  connect(ok_, &QPushButton::clicked, this, [this] {
    // Text still in the edit counts as a password; an empty edit, possible after an earlier Add,
    // adds nothing.
    if (!edit_->text().isEmpty()) AddPassword();
    accept();
  });

  edit_->setFocus();
  // Sets the initial state: with no text and nothing added, only Remove all and Cancel can be
  // pressed.
  UpdateButtons();
}

void TPasswordDialog::AddPassword() {
  const std::string text = edit_->text().toStdString();
  // A duplicate is not stored twice, yet it still sets added_ and so enables OK.
  if (std::find(passwords_.begin(), passwords_.end(), text) == passwords_.end()) passwords_.push_back(text);
  added_ = true;
  UpdateButtons();
}

void TPasswordDialog::UpdateButtons() {
  const bool hasText = !edit_->text().isEmpty();
  add_->setEnabled(hasText);
  remove_->setEnabled(hasText);
  ok_->setEnabled(hasText || added_);
}

bool AskTablePassword(std::vector<std::string>& passwords) {
  TPasswordDialog dialog(passwords);
  return ui::ExecModal(dialog) == QDialog::Accepted;
}

}  // namespace app
