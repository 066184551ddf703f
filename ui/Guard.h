// Event handlers of the controls run their work under this guard: a failure
// goes to the application's error box and the handler returns normally, so
// no exception crosses Qt's event dispatch.
#pragma once

#include <exception>
#include <functional>

namespace ui {

void Guarded(const std::function<void()>& work);

// The application installs the error box here; without one, Guarded rethrows.
void SetFailureHandler(std::function<void(std::exception_ptr)> handler);
// Where every failure goes: to the handler, except during a wait for a
// server (ui/WaitFeedback.h), which keeps it for later or drops it.
void HandleFailure(std::exception_ptr failure);

}  // namespace ui
