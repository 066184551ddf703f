/*
 * Opens the D-Bus session connection on a worker thread, on xcb and wayland platforms only, and
 * joins that thread in the destructor.
 */
#include "app/EarlySessionBus.h"

#include <QDBusConnection>
#include <QGuiApplication>

namespace app {

EarlySessionBus::EarlySessionBus() {
  const QString platform = QGuiApplication::platformName();
  if (!platform.startsWith(QLatin1String("xcb")) && !platform.startsWith(QLatin1String("wayland"))) return;
  connecting_ = std::thread([] { QDBusConnection::sessionBus(); });
}

EarlySessionBus::~EarlySessionBus() {
  if (connecting_.joinable()) connecting_.join();
}

}  // namespace app
