#include "DeleteConfirmation.h"

#include <QMessageBox>
#include <QPushButton>

#include "ui/Modal.h"

namespace ui {

bool ConfirmDelete() {
  // No parent: the box centres itself on the screen rather than the window.
  QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), QStringLiteral("Delete record?"));
  box.setObjectName(QStringLiteral("DeleteConfirmation"));
  // Both buttons take the same role so the box keeps them in this order on
  // every desktop; default and escape buttons are then named explicitly.
  QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::ActionRole);
  QPushButton* cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::ActionRole);
  ok->setObjectName(QStringLiteral("OK"));
  cancel->setObjectName(QStringLiteral("Cancel"));
  box.setDefaultButton(ok);
  box.setEscapeButton(cancel);  // Esc and the close box answer Cancel
  ExecModal(box);
  return box.clickedButton() == ok;
}

}  // namespace ui
