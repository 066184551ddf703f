#include "app/PointerFeedback.h"

#include <QApplication>
#include <QTimer>

namespace app {

void EngineStarting(bool busy) {
  if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
  else QApplication::restoreOverrideCursor();
}

void EngineActivity() {
  static QTimer* quiet = nullptr;
  if (!quiet) {
    quiet = new QTimer(qApp);
    quiet->setSingleShot(true);
    quiet->setInterval(50);
    QObject::connect(quiet, &QTimer::timeout, [] { QApplication::restoreOverrideCursor(); });
  }
  if (!quiet->isActive()) QApplication::setOverrideCursor(Qt::BusyCursor);
  quiet->start();  // restarts: 50 ms after the last activity
}

}  // namespace app
