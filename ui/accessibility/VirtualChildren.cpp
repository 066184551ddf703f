/*
 * Keeps one registered interface per self-drawn part, with ids_ mapping the part's index to its Qt
 * id; At() fills the map on demand and Clear() empties it.
 */
#include "ui/accessibility/VirtualChildren.h"

namespace ui {

QWindow* VirtualChild::window() const { return owner_ ? owner_->window()->windowHandle() : nullptr; }

QRect VirtualChild::OnScreen(const QRect& local) const {
  if (!owner_) return {};
  return {owner_->mapToGlobal(local.topLeft()), local.size()};
}

VirtualChildren::~VirtualChildren() { Clear(); }

void VirtualChildren::Clear() {
  for (const auto& [index, id] : ids_) QAccessible::deleteAccessibleInterface(id);
  ids_.clear();
}

QAccessibleInterface* VirtualChildren::At(int index, const std::function<VirtualChild*()>& make) {
  const auto found = ids_.find(index);
  if (found != ids_.end()) {
    // An id can outlast its interface; the lookup then yields null, and the stale entry is dropped
    // so that a new one is made below.
    if (QAccessibleInterface* iface = QAccessible::accessibleInterface(found->second)) return iface;
    ids_.erase(found);
  }
  VirtualChild* child = make();
  // Registration hands the object to Qt's cache, so it is released through its id, not with
  // delete.
  ids_[index] = QAccessible::registerAccessibleInterface(child);
  return child;
}

int VirtualChildren::IndexOf(const QAccessibleInterface* child, const QWidget* owner) {
  const auto* part = dynamic_cast<const VirtualChild*>(child);
  return part && part->Owner() == owner ? part->Index() : -1;
}

}  // namespace ui
