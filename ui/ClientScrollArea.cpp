#include "ui/ClientScrollArea.h"

#include <QKeyEvent>
#include <QWheelEvent>

namespace ui {

// Keys a control did not use mean nothing for the window either.
void ClientScrollArea::keyPressEvent(QKeyEvent* event) { event->ignore(); }

// A wheel turn over the scroll bars is theirs; one over the controls or the
// window's surface arrives here and is left unused.
void ClientScrollArea::wheelEvent(QWheelEvent* event) { event->ignore(); }

}  // namespace ui
