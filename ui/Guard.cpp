#include "ui/Guard.h"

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
