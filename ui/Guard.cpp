#include "ui/Guard.h"

#include "ui/WaitFeedback.h"

namespace ui {
namespace {

std::function<void(std::exception_ptr)>& Handler() {
  static std::function<void(std::exception_ptr)> handler;
  return handler;
}

}  // namespace

void SetFailureHandler(std::function<void(std::exception_ptr)> handler) { Handler() = std::move(handler); }

void HandleFailure(std::exception_ptr failure) {
  if (!Handler()) std::rethrow_exception(failure);
  // During a wait for a server a box could not be answered: the failure is
  // shown once the wait is over, or not at all when the window is being
  // closed (it closes next). The wait hands a kept failure back here.
  if (CloseRequestedDuringWait() || DeferFailureDuringWait(failure)) return;
  Handler()(failure);
}

void Guarded(const std::function<void()>& work) {
  try {
    work();
  } catch (...) {
    HandleFailure(std::current_exception());
  }
}

}  // namespace ui
