// A record navigator as assistive technology sees it: a tool bar named by its
// pane, of ten push buttons named by their hints, each with its enabled
// state, its key and a press action that acts as a click does.
#pragma once

#include <QAccessibleWidget>

#include "ui/accessibility/VirtualChildren.h"
#include "ui/controls/DBNavigator.h"

namespace ui {

class AccessibleNavigator : public QAccessibleWidget {
 public:
  explicit AccessibleNavigator(TDBNavigator* navigator);

  int childCount() const override { return TDBNavigator::kButtonCount; }
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QAccessibleInterface* focusChild() const override;

 private:
  TDBNavigator* Navigator() const { return static_cast<TDBNavigator*>(widget()); }

  mutable VirtualChildren buttons_;
};

class AccessibleNavigatorButton : public VirtualChild, public QAccessibleActionInterface {
 public:
  AccessibleNavigatorButton(TDBNavigator* navigator, int button) : VirtualChild(navigator, button) {}

  QAccessible::Role role() const override { return QAccessible::PushButton; }
  QString text(QAccessible::Text t) const override;
  QAccessible::State state() const override;
  QRect rect() const override;
  void* interface_cast(QAccessible::InterfaceType type) override;

  QStringList actionNames() const override;
  // Press acts as a click, after the call returns: a click may open the
  // delete confirmation, which must not hold up the caller.
  void doAction(const QString& actionName) override;
  // The navigator key that presses the button from anywhere in its pane.
  QStringList keyBindingsForAction(const QString& actionName) const override;

 private:
  TDBNavigator* Navigator() const { return static_cast<TDBNavigator*>(owner_.data()); }
};

// The pane's values as a screen reader says them: "Razon 2, Nev Szőke Éva, ...".
QString PaneValues(const TDBNavigator& navigator);

}  // namespace ui
