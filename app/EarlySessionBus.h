// Qt's accessibility bridge (AT-SPI, on X11 and Wayland) is made the first
// time a widget reports a change, which is while the main window is being
// built, and it connects to the desktop's session bus there and then, on the
// main thread: a few milliseconds with a session bus, several more without
// one (D-Bus then runs dbus-launch to look for a bus on the display). The
// connection is the process's one session bus connection, so opening it on
// a thread of its own at start-up lets the window be built meanwhile; the
// bridge then finds it open. What the bridge does with it is unchanged.
#pragma once

#include <thread>

namespace app {

class EarlySessionBus {
 public:
  // Starts connecting when the platform has the bridge. Call it once the
  // application object exists.
  EarlySessionBus();
  // Waits until the connection is made or has failed.
  ~EarlySessionBus();
  EarlySessionBus(const EarlySessionBus&) = delete;
  EarlySessionBus& operator=(const EarlySessionBus&) = delete;

 private:
  std::thread connecting_;
};

}  // namespace app
