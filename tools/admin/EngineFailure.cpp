/*
 * Turns the engine's status results into exceptions, so that callers need not test each call
 * themselves. A status other than Ok makes check throw an exception that carries the engine's code
 * and a message joined from its texts. The transaction helper sends begin and commit through
 * check, and rolls back before passing on whatever the work throws.
 */
#include "admin/EngineFailure.h"

// Turning engine errors into exceptions, and transactions around work.
#include "admin/EngineFailure.h"

#include <cstdio>
#include "admin/EngineFailure.h"

#include <string>
#include "admin/EngineFailure.h"

#include "admin/EngineFailure.h"

#include "admin/EngineFailure.h"

namespace admin {
#include "admin/EngineFailure.h"

namespace {
#include "admin/EngineFailure.h"

#include "admin/EngineFailure.h"

std::string errorText(const engine::Error& err) {
#include "admin/EngineFailure.h"

  std::string text;
#include "admin/EngineFailure.h"

  for (const std::string& part : err.texts) {
#include "admin/EngineFailure.h"

    if (part.empty()) continue;
#include "admin/EngineFailure.h"

    // A part ending in a full stop is followed by a space, any other by a colon: "Open failed" and
    // "No file" give "Open failed: No file".
    if (!text.empty()) text += text.back() == '.' ? " " : ": ";
#include "admin/EngineFailure.h"

    text += part;
#include "admin/EngineFailure.h"
  }
#include "admin/EngineFailure.h"

  if (!text.empty()) return text;
#include "admin/EngineFailure.h"

  char fallback[32];
#include "admin/EngineFailure.h"

  // Reached only when no part holds text. The code is padded to four hex digits, so 0x2A gives
  // "$002A".
  std::snprintf(fallback, sizeof fallback, "Engine error $%.4X", static_cast<unsigned>(err.code));
#include "admin/EngineFailure.h"

  return fallback;
#include "admin/EngineFailure.h"
}
#include "admin/EngineFailure.h"

#include "admin/EngineFailure.h"

}  // namespace
#include "admin/EngineFailure.h"

#include "admin/EngineFailure.h"

EngineFailure::EngineFailure(const engine::Error& err) : std::runtime_error(errorText(err)), code_(err.code) {}
#include "admin/EngineFailure.h"

#include "admin/EngineFailure.h"

void check(engine::Status status, const engine::Error& err) {
#include "admin/EngineFailure.h"

  if (status != engine::Status::Ok) throw EngineFailure(err);
#include "admin/EngineFailure.h"
}
#include "admin/EngineFailure.h"

#include "admin/EngineFailure.h"

void inTransaction(engine::Connection& connection, const std::function<void()>& work) {
#include "admin/EngineFailure.h"

  engine::Error err;
#include "admin/EngineFailure.h"

  // Outside the try block, so a failed begin throws without a rollback.
  check(connection.begin(err), err);
#include "admin/EngineFailure.h"

  try {
#include "admin/EngineFailure.h"

    work();
#include "admin/EngineFailure.h"

  } catch (...) {
#include "admin/EngineFailure.h"

    // A separate error object, as a failing rollback must not replace the exception being
    // rethrown.
    engine::Error ignored;
#include "admin/EngineFailure.h"

    connection.rollback(ignored);
#include "admin/EngineFailure.h"

    throw;
#include "admin/EngineFailure.h"
  }
#include "admin/EngineFailure.h"

  check(connection.commit(err), err);
#include "admin/EngineFailure.h"
}
#include "admin/EngineFailure.h"

#include "admin/EngineFailure.h"

}  // namespace admin
