// Keyboard focus movement of the window that some control kinds trigger.
#pragma once

class QWidget;

namespace ui {

// Moves the focus from `from` to the previous or next control in tab order
// that can take the focus, counting controls that are not tab stops (the
// record navigators); wraps around. Used by controls that do not use the
// arrow keys themselves (the flag check box).
void MoveFocusInTabOrder(QWidget* from, bool forward);

}  // namespace ui
