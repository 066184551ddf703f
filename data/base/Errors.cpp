/*
 * Builds the texts and the raise site that the layer's exceptions carry. A message is composed
 * while the exception is constructed, from a component's name or the engine's texts; raise() then
 * calls SetRaiseAddress on the finished object just before throwing it. Format measures its output
 * first, so no message is cut to a fixed length.
 */
#include "data/base/Errors.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <string_view>

#include "data/base/Component.h"
#include "engine/api.h"

namespace data {

Exception::Exception(std::string message) : message_(std::move(message)) {}

void Exception::SetRaiseAddress(const void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) {
    // With no module known for the address, the name stays empty and the offset holds the absolute
    // address.
    module_.clear();
    offset_ = reinterpret_cast<std::uintptr_t>(address);
    return;
  }
  std::string_view path(info.dli_fname);
  const auto slash = path.rfind('/');
  module_ = std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
  offset_ = reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(info.dli_fbase);
}

namespace {

std::string WithComponentName(const TComponent* component, const std::string& message) {
  if (component == nullptr || component->Name.empty()) return message;
  return component->Name + ": " + message;
}

// The engine's texts, one per line, each text once, in the engine's order.
std::string ComposeEngineMessage(const engine::Error& error) {
  std::vector<std::string_view> seen;
  std::string message;
  for (const std::string& text : error.texts) {
    if (text.empty()) continue;
    bool duplicate = false;
    // Texts "a", "", "a", "b" give "a" and "b" on two lines.
    for (std::string_view s : seen) duplicate = duplicate || s == text;
    if (duplicate) continue;
    seen.push_back(text);
    if (!message.empty()) message += '\n';
    message += text;
  }
  // Code 0x2A gives "Engine error $002A".
  if (message.empty()) message = Format("Engine error $%.4X", static_cast<unsigned>(error.code));
  return message;
}

}  // namespace

EDatabaseError::EDatabaseError(const TComponent* component, const std::string& message)
    : Exception(WithComponentName(component, message)) {}

EDBEngineError::EDBEngineError(const engine::Error& error)
    : EDatabaseError(ComposeEngineMessage(error)), code_(error.code) {}

std::string Format(const char* pattern, ...) {
  va_list args;
  va_start(args, pattern);
  // The measuring pass uses up its argument list, so it works on a copy and leaves args for the
  // writing pass.
  va_list copy;
  va_copy(copy, args);
  const int size = std::vsnprintf(nullptr, 0, pattern, copy);
  va_end(copy);
  std::string out;
  if (size > 0) {
    out.resize(static_cast<std::size_t>(size));
    std::vsnprintf(out.data(), out.size() + 1, pattern, args);
  }
  va_end(args);
  return out;
}

}  // namespace data
