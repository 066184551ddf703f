/*
 * Pushes or pops Qt's override cursor, so each true needs a matching false.
 */
#include "app/PointerFeedback.h"

#include <QApplication>

namespace app {

void EngineStarting(bool busy) {
  if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
  else QApplication::restoreOverrideCursor();
}

}  // namespace app
