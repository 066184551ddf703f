#include "ui/accessibility/AccessibleCheckBox.h"

#include <QPointer>
#include <QTimer>

namespace ui {

// The label's name only: the caption beside the box is not its name and is
// not read after its state either.
QString AccessibleCheckBox::text(QAccessible::Text t) const {
  switch (t) {
    case QAccessible::Name:
      return Box()->accessibleName().isEmpty() ? Box()->text() : Box()->accessibleName();
    case QAccessible::Description:
      return {};
    default:
      return QAccessibleWidget::text(t);
  }
}

QAccessible::State AccessibleCheckBox::state() const {
  QAccessible::State state = QAccessibleWidget::state();
  state.checkable = true;
  state.checked = Box()->checkState() == Qt::Checked;
  state.checkStateMixed = Box()->checkState() == Qt::PartiallyChecked;
  return state;
}

QStringList AccessibleCheckBox::actionNames() const {
  return QStringList{toggleAction(), pressAction()} + QAccessibleWidget::actionNames();
}

// A click, after the call returns: it may show the error box.
void AccessibleCheckBox::doAction(const QString& actionName) {
  if (actionName != toggleAction() && actionName != pressAction()) {
    QAccessibleWidget::doAction(actionName);
    return;
  }
  QTimer::singleShot(0, Box(), [box = QPointer<TDBCheckBox>(Box())] {
    if (box) box->click();
  });
}

}  // namespace ui
