/*
 * Sends accessibility events through Qt and discards interfaces Qt has already made, so that a
 * changed control or part can be met as a new object.
 */
#include "ui/Announce.h"

#include <QWidget>

namespace ui {

void Announce(QObject& object, QAccessible::Event type, int part) {
  if (!QAccessible::isActive()) return;
  QAccessibleEvent event(&object, type);
  event.setChild(part);
  QAccessible::updateAccessibility(&event);
}

void AnnounceFocusAnew(QWidget& control) {
  if (!QAccessible::isActive() || !control.hasFocus()) return;
  // The old interface has to go before the event is sent, so that the event leads the reader to a
  // new one.
  if (QAccessibleInterface* old = QAccessible::queryAccessibleInterface(&control))
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(old));
  Announce(control, QAccessible::Focus);
}

void ForgetPart(QWidget& control, int part) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&control);
  if (QAccessibleInterface* child = iface ? iface->child(part) : nullptr)
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(child));
}

}  // namespace ui
