// The window kept alive while a request waits for a database server.
#pragma once

#include <exception>

#include "data/session/Session.h"

namespace ui {

// Called by the engine about every 25 ms while it waits for a server. The
// database-wait pointer shows until 50 ms after the last call. Meanwhile the
// window keeps repainting and input to it is held back, as in a modal wait;
// after about a second a small panel says that the program is waiting for
// the database server and offers Cancel (or Esc), which ends the request as
// if the connection were lost. Closing the window during a wait ends the
// wait the same way and closes the window once the request has returned.
data::WaitAnswer EngineActivity();

// Whether a close of the window came during the last wait: its failure is
// then not worth a box, since the window closes next (ui::HandleFailure).
bool CloseRequestedDuringWait();

// A failure raised by an event handled during a wait is kept and passed to
// the failure handler once the wait is over (a box now could not be
// answered); false when no wait is being handled. ui::HandleFailure asks.
bool DeferFailureDuringWait(std::exception_ptr failure);

// Shutting down: waits no longer repaint or show the panel (the window is
// being taken apart).
void EndWaitFeedback();

}  // namespace ui
