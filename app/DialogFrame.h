// What the two database dialogs share: a fixed frame, centred on the
// screen, and edits whose characters show as "*".
#pragma once

#include <QDialog>

class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QStyle;

namespace app {

class FixedDialog : public QDialog {
 public:
  explicit FixedDialog(const QString& caption);

 protected:
  // An edit whose characters show as "*", whatever the style's own choice.
  QLineEdit* NewSecretEdit(QWidget* parent);
  void showEvent(QShowEvent* event) override;
  // The row of "&OK" (the default button) and "Cancel", at the right.
  QHBoxLayout* NewOkCancelRow(QPushButton*& ok, QPushButton*& cancel);

 private:
  QStyle* starEcho_;
};

}  // namespace app
