// Accessibility events a control sends about itself, as Qt's own controls
// do. The screen reader's view of a control (its interface, ui/accessibility/)
// is made by Qt's accessibility factory when first asked for: a control never
// names it.
#pragma once

#include <QAccessible>

class QObject;
class QWidget;

namespace ui {

// Sends one accessibility event about `object`, or about its part `part` (a
// navigator button, a row of a lookup list); nothing while no assistive
// technology listens.
void Announce(QObject& object, QAccessible::Event type, int part = -1);

// Announces the focused control again, as an object new to the screen
// reader: a reader says nothing for a focus event on the object it is on,
// and Qt's notices of a changed name or description reach it without the
// new text. Used where a control that keeps the focus changed what it says.
void AnnounceFocusAnew(QWidget& control);

// Drops the interface of a part of `control`, so that the control's
// interface makes a new one: the part is then a new object to the reader.
void ForgetPart(QWidget& control, int part);

}  // namespace ui
