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
void HandleFailure(std::exception_ptr failure);

}  // namespace ui
