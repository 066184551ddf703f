// Turning engine errors into exceptions, and transactions around work.
#include <cstdio>
#include <string>

#include "admin/Admin.h"
#include "admin/Detail.h"

namespace admin {
namespace {

std::string errorText(const engine::Error& err) {
  std::string text;
  for (const std::string& part : err.texts) {
    // Empty parts are skipped before the separator is chosen, so they leave no stray ": ".
    if (part.empty()) continue;
    // A part ending in a full stop is followed by a space, others by a colon: "Open failed" and
    // "No file" give "Open failed: No file".
    if (!text.empty()) text += text.back() == '.' ? " " : ": ";
    text += part;
  }
  if (!text.empty()) return text;
  char fallback[32];
  std::snprintf(fallback, sizeof fallback, "Engine error $%.4X", static_cast<unsigned>(err.code));
  return fallback;
}

}  // namespace

EngineFailure::EngineFailure(const engine::Error& err) : std::runtime_error(errorText(err)), code_(err.code) {}

void check(engine::Status status, const engine::Error& err) {
  if (status != engine::Status::Ok) throw EngineFailure(err);
}

void inTransaction(engine::Connection& connection, const std::function<void()>& work) {
  engine::Error err;
  check(connection.begin(err), err);
  try {
    work();
  } catch (...) {
    // Rollback gets its own error object, and its outcome is dropped, so the caller sees the
    // exception that work() threw.
    engine::Error ignored;
    connection.rollback(ignored);
    throw;
  }
  check(connection.commit(err), err);
}

}  // namespace admin
