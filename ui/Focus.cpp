/*
 * Finds the next focus target afresh on each call from the TabOrder properties of the sibling
 * widgets, so no list has to be kept up to date.
 */
#include "ui/Focus.h"

#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "ui/Registry.h"

namespace ui {

void MoveFocusInTabOrder(QWidget* from, bool forward) {
  if (!from || !from->parentWidget()) return;
  // The window's controls are siblings; those with a TabOrder take part,
  // tab stops or not.
  std::vector<QWidget*> controls;
  for (QObject* child : from->parentWidget()->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    if (w && w->property(kTabOrderProperty).isValid()) controls.push_back(w);
  }
  // Stable, so controls with equal TabOrder keep their order as children.
  std::stable_sort(controls.begin(), controls.end(), [](QWidget* a, QWidget* b) {
    return a->property(kTabOrderProperty).toInt() < b->property(kTabOrderProperty).toInt();
  });
  const auto at = std::find(controls.begin(), controls.end(), from);
  if (at == controls.end()) return;
  const int n = static_cast<int>(controls.size());
  const int start = static_cast<int>(at - controls.begin());
  for (int step = 1; step < n; ++step) {
    // Adding n keeps the index from going negative: with n = 4 and start = 0, one step back is (-1
    // % 4 + 4) % 4 = 3. Steps stop at n - 1, so the search never comes back to the starting
    // control.
    QWidget* w = controls[((start + (forward ? step : -step)) % n + n) % n];
    if (w->isVisible() && w->isEnabled()) {
      w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      return;
    }
  }
}

}  // namespace ui
