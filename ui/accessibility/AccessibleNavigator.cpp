/*
 * Presents a navigator as a tool bar whose buttons, drawn by the one widget, get accessible
 * objects of their own. The tool bar finds a button by index, screen point or focus and keeps its
 * object in buttons_. Each button object then answers from the navigator's current state by its
 * index, and queues a press back to the navigator.
 */
#include "ui/accessibility/AccessibleNavigator.h"

#include <QTimer>

#include "ui/NavigatorCommands.h"
#include "ui/controls/NavigatorKeys.h"

namespace ui {

namespace {

constexpr int kCount = TDBNavigator::kButtonCount;

}  // namespace

AccessibleNavigator::AccessibleNavigator(TDBNavigator* navigator)
    : QAccessibleWidget(navigator, QAccessible::ToolBar) {}

QAccessibleInterface* AccessibleNavigator::child(int index) const {
  if (index < 0 || index >= kCount) return nullptr;
  return buttons_.At(index, [&] { return new AccessibleNavigatorButton(Navigator(), index); });
}

int AccessibleNavigator::indexOfChild(const QAccessibleInterface* child) const {
  return VirtualChildren::IndexOf(child, Navigator());
}

// Points are compared in the navigator's coordinates; one outside every button rectangle gives
// null.
QAccessibleInterface* AccessibleNavigator::childAt(int x, int y) const {
  const QPoint local = Navigator()->mapFromGlobal(QPoint(x, y));
  for (int i = 0; i < kCount; ++i) {
    if (Navigator()->ButtonRect(i).contains(local)) return child(i);
  }
  return nullptr;
}

QAccessibleInterface* AccessibleNavigator::focusChild() const {
  return Navigator()->hasFocus() ? child(Navigator()->FocusedButton()) : nullptr;
}

QString AccessibleNavigatorButton::text(QAccessible::Text t) const {
  if (!owner_) return {};
  if (t == QAccessible::Name) return TDBNavigator::Hint(index_);
  if (t == QAccessible::Accelerator) return NavigatorKey(index_).toString(QKeySequence::NativeText);
  // The pane's values are read out through just the button that KeyPressed() names, so the other
  // buttons have no description.
  if (t == QAccessible::Description && Navigator()->KeyPressed() == index_) return PaneValues(*Navigator());
  return {};
}

QAccessible::State AccessibleNavigatorButton::state() const {
  QAccessible::State state;
  if (!owner_) {
    state.invalid = true;
    return state;
  }
  state.disabled = !Navigator()->isEnabled() || !Navigator()->ButtonEnabled(index_);
  state.invisible = !Navigator()->isVisible();
  // Only a navigator that holds the focus has a focused button.
  state.focusable = Navigator()->hasFocus();
  state.focused = Navigator()->hasFocus() && Navigator()->FocusedButton() == index_;
  return state;
}

QRect AccessibleNavigatorButton::rect() const { return owner_ ? OnScreen(Navigator()->ButtonRect(index_)) : QRect(); }

void* AccessibleNavigatorButton::interface_cast(QAccessible::InterfaceType type) {
  return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
}

QStringList AccessibleNavigatorButton::actionNames() const { return {pressAction()}; }

QStringList AccessibleNavigatorButton::keyBindingsForAction(const QString& actionName) const {
  if (actionName != pressAction() || !owner_) return {};
  return {NavigatorKey(index_).toString(QKeySequence::NativeText)};
}

void AccessibleNavigatorButton::doAction(const QString& actionName) {
  if (actionName != pressAction() || !owner_) return;
  // The press is carried out later, so the lambda holds copies: this object may be gone by then,
  // and the guarded pointer turns null if the navigator is destroyed.
  QPointer<TDBNavigator> navigator = Navigator();
  const int button = index_;
  QTimer::singleShot(0, navigator, [navigator, button] {
    if (navigator) navigator->PressByKey(button);
  });
}

// Controls come in the order ControlsOfPane gives; one without an accessible interface is left
// out.
QString PaneValues(const TDBNavigator& navigator) {
  QStringList parts;
  for (QWidget* control : ControlsOfPane(navigator)) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
    if (!iface) continue;
    QString value = iface->text(QAccessible::Value);
    // A check box is spoken by its state, with mixed tested first so that a grey box never reads
    // as "not checked".
    if (iface->role() == QAccessible::CheckBox) {
      const QAccessible::State state = iface->state();
      value = state.checkStateMixed ? QStringLiteral("indeterminate")
              : state.checked       ? QStringLiteral("checked")
                                    : QStringLiteral("not checked");
    }
    // Trimming drops the joining space when name or value is empty: "Nev" with no value stays
    // "Nev".
    parts << (iface->text(QAccessible::Name) + QLatin1Char(' ') + value).trimmed();
  }
  return parts.join(QStringLiteral(", "));
}

}  // namespace ui
