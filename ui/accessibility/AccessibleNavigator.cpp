#include "ui/accessibility/AccessibleNavigator.h"

#include <QApplication>
#include <QTimer>

#include "ui/NavigatorCommands.h"
#include "ui/controls/NavigatorKeys.h"

namespace ui {

namespace {

constexpr int kCount = TDBNavigator::kButtonCount;

}  // namespace

AccessibleNavigator::AccessibleNavigator(TDBNavigator* navigator) : QAccessibleWidget(navigator, QAccessible::ToolBar) {
  for (int i = 0; i < kCount; ++i) enabled_[i] = navigator->ButtonEnabled(i);
  if (navigator->hasFocus()) focused_ = navigator->FocusedButton();
}

QAccessibleInterface* AccessibleNavigator::child(int index) const {
  if (index < 0 || index >= kCount) return nullptr;
  return buttons_.At(index, [&] { return new AccessibleNavigatorButton(Navigator(), index); });
}

int AccessibleNavigator::indexOfChild(const QAccessibleInterface* child) const {
  return VirtualChildren::IndexOf(child, Navigator());
}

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

void AccessibleNavigator::AnnounceChanges() {
  TDBNavigator* navigator = Navigator();
  for (int i = 0; i < kCount; ++i) {
    if (navigator->ButtonEnabled(i) == enabled_[i]) continue;
    enabled_[i] = navigator->ButtonEnabled(i);
    QAccessible::State changed;
    changed.disabled = true;
    QAccessibleStateChangeEvent event(child(i), changed);
    QAccessible::updateAccessibility(&event);
  }
  const int focused = navigator->hasFocus() ? navigator->FocusedButton() : -1;
  if (focused == focused_) return;
  focused_ = focused;
  if (focused >= 0) Announce(child(focused), QAccessible::Focus);
}

void AccessibleNavigator::AnnounceFocusedButtonAnew() {
  const int focused = Navigator()->FocusedButton();
  buttons_.Forget(focused);
  QAccessibleInterface* button = child(focused);
  Announce(button, QAccessible::DescriptionChanged);
  Announce(button, QAccessible::Focus);
}

QString AccessibleNavigatorButton::text(QAccessible::Text t) const {
  if (!owner_) return {};
  if (t == QAccessible::Name) return TDBNavigator::Hint(index_);
  if (t == QAccessible::Accelerator) return NavigatorKey(index_).toString(QKeySequence::NativeText);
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
  QPointer<TDBNavigator> navigator = Navigator();
  const int button = index_;
  QTimer::singleShot(0, navigator, [navigator, button] {
    if (navigator) navigator->PressByKey(button);
  });
}

QString PaneValues(const TDBNavigator& navigator) {
  QStringList parts;
  for (QWidget* control : ControlsOfPane(navigator)) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
    if (!iface) continue;
    QString value = iface->text(QAccessible::Value);
    if (iface->role() == QAccessible::CheckBox) {
      const QAccessible::State state = iface->state();
      value = state.checkStateMixed ? QStringLiteral("indeterminate")
              : state.checked       ? QStringLiteral("checked")
                                    : QStringLiteral("not checked");
    }
    parts << (iface->text(QAccessible::Name) + QLatin1Char(' ') + value).trimmed();
  }
  return parts.join(QStringLiteral(", "));
}

void AnnounceNavigatorPress(TDBNavigator& navigator) {
  if (!QAccessible::isActive()) return;
  // After the press has done all it does (the delete question included).
  QTimer::singleShot(0, &navigator, [navigator = QPointer<TDBNavigator>(&navigator)] {
    if (!navigator || !QAccessible::isActive()) return;
    QWidget* focused = QApplication::focusWidget();
    if (!focused || focused->window() != navigator->window()) return;
    if (focused != navigator) {
      AnnounceFocusAnew(*focused);
      return;
    }
    if (auto* bar = dynamic_cast<AccessibleNavigator*>(QAccessible::queryAccessibleInterface(navigator)))
      bar->AnnounceFocusedButtonAnew();
  });
}

void AnnounceNavigatorChanges(TDBNavigator& navigator) {
  if (!QAccessible::isActive()) return;
  if (auto* iface = dynamic_cast<AccessibleNavigator*>(QAccessible::queryAccessibleInterface(&navigator)))
    iface->AnnounceChanges();
}

}  // namespace ui
