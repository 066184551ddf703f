// Asks an X window to close, as a window manager's close button does.
#pragma once

namespace e2e {

// Sends WM_DELETE_WINDOW to the window on $DISPLAY; false when it could not.
bool RequestClose(unsigned long window);

}  // namespace e2e
