// Starts a program and times it until it maps its top-level window on the X
// display named by $DISPLAY (without a window manager: the map reaches the
// server at once), then ends it.
#pragma once

#include <xcb/xcb.h>

#include <string>
#include <vector>

namespace startup {

struct Start {
  double wallMs = 0;  // from just before the process is made to the window's MapNotify
  double cpuMs = 0;   // CPU time of all the process's threads at that MapNotify
};

class MapWatch {
 public:
  MapWatch();  // throws when the display cannot be opened
  ~MapWatch();
  MapWatch(const MapWatch&) = delete;
  MapWatch& operator=(const MapWatch&) = delete;

  // Runs `argv` with `env` added to this process's environment, its output
  // thrown away. Throws when the program ends, or has not mapped a window of
  // its own within 20 seconds.
  Start Time(const std::vector<std::string>& argv, const std::vector<std::string>& env);

 private:
  int WindowPid(xcb_window_t window);

  xcb_connection_t* connection_ = nullptr;
  xcb_atom_t pidAtom_ = XCB_ATOM_NONE;
};

}  // namespace startup
