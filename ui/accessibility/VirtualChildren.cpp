#include "ui/accessibility/VirtualChildren.h"

namespace ui {

QWindow* VirtualChild::window() const { return owner_ ? owner_->window()->windowHandle() : nullptr; }

QRect VirtualChild::OnScreen(const QRect& local) const {
  if (!owner_) return {};
  return {owner_->mapToGlobal(local.topLeft()), local.size()};
}

VirtualChildren::~VirtualChildren() { Clear(); }

void VirtualChildren::Forget(int index) {
  const auto found = ids_.find(index);
  if (found == ids_.end()) return;
  QAccessible::deleteAccessibleInterface(found->second);
  ids_.erase(found);
}

void VirtualChildren::Clear() {
  for (const auto& [index, id] : ids_) QAccessible::deleteAccessibleInterface(id);
  ids_.clear();
}

QAccessibleInterface* VirtualChildren::At(int index, const std::function<VirtualChild*()>& make) {
  const auto found = ids_.find(index);
  if (found != ids_.end()) return QAccessible::accessibleInterface(found->second);
  VirtualChild* child = make();
  ids_[index] = QAccessible::registerAccessibleInterface(child);
  return child;
}

int VirtualChildren::IndexOf(const QAccessibleInterface* child, const QWidget* owner) {
  const auto* part = dynamic_cast<const VirtualChild*>(child);
  return part && part->Owner() == owner ? part->Index() : -1;
}

void Announce(QAccessibleInterface* iface, QAccessible::Event type) {
  if (!iface) return;
  QAccessibleEvent event(iface, type);
  QAccessible::updateAccessibility(&event);
}

}  // namespace ui

namespace ui {

void AnnounceFocusAnew(QWidget& control) {
  if (!QAccessible::isActive() || !control.hasFocus()) return;
  if (QAccessibleInterface* old = QAccessible::queryAccessibleInterface(&control))
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(old));
  Announce(QAccessible::queryAccessibleInterface(&control), QAccessible::Focus);
}

}  // namespace ui
