/*
 * Ties labels to controls purely by comparing widget rectangles, and skips a control that already
 * has a name, so a second run after a layout change renames nothing.
 */
#include "ui/accessibility/ControlLabels.h"

#include <QLabel>

namespace ui {

QLabel* LabelBefore(const QWidget& control) {
  const QWidget* parent = control.parentWidget();
  if (!parent) return nullptr;
  const QRect place = control.geometry();
  QLabel* nearest = nullptr;
  for (QLabel* label : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
    const QRect at = label->geometry();
    // Both edges are inclusive: a label with top 10 and height 20 has bottom 29, so a control
    // starting at 29 shares its row and one at 30 does not.
    const bool onRow = at.top() <= place.bottom() && place.top() <= at.bottom();
    if (!onRow || at.left() >= place.left()) continue;
    if (!nearest || at.right() > nearest->geometry().right()) nearest = label;
  }
  return nearest;
}

QString LabelName(const QLabel& label) { return label.text(); }

void NameControlsByLabels(const std::vector<QWidget*>& controls) {
  for (QWidget* control : controls) {
    if (!control->accessibleName().isEmpty()) continue;
    const QLabel* label = LabelBefore(*control);
    if (!label || LabelName(*label).isEmpty()) continue;
    control->setAccessibleName(LabelName(*label));
  }
}

}  // namespace ui
