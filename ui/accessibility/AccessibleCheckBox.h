// The flag check box as assistive technology sees it: a check box named by
// its label alone, whose grey (null) state is reported as indeterminate
// rather than as checked, with Toggle and Press actions that act as a click.
#pragma once

#include <QAccessibleWidget>

#include "ui/controls/DBCheckBox.h"

namespace ui {

class AccessibleCheckBox : public QAccessibleWidget {
 public:
  explicit AccessibleCheckBox(TDBCheckBox* box) : QAccessibleWidget(box, QAccessible::CheckBox) {}

  QString text(QAccessible::Text t) const override;
  QAccessible::State state() const override;
  QStringList actionNames() const override;
  void doAction(const QString& actionName) override;

 private:
  TDBCheckBox* Box() const { return static_cast<TDBCheckBox*>(widget()); }
};

}  // namespace ui
