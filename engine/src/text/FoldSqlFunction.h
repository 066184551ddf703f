// The SQL function events_fold(text), shared by the engine and the SQLite
// extension that lets other SQLite programs use (and check) a database whose
// indexes are built on it. Include after <sqlite3.h> or, in an extension,
// after <sqlite3ext.h> and SQLITE_EXTENSION_INIT3, so the calls go through
// whichever interface the including binary uses.
#pragma once

#include <new>
#include <string>
#include <string_view>

#include "text/Fold.h"

namespace engine::text {
namespace {

void foldSqlFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  if (!p) {
    sqlite3_result_error_nomem(ctx);  // SQLite could not convert the value
    return;
  }
  // No exception may leave into SQLite's C code: it would end the process.
  try {
    const std::string folded = foldCase(std::string_view(p, static_cast<std::size_t>(sqlite3_value_bytes(argv[0]))));
    sqlite3_result_text64(ctx, folded.data(), folded.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  } catch (const std::bad_alloc&) {
    sqlite3_result_error_nomem(ctx);
  } catch (...) {
    sqlite3_result_error(ctx, "events_fold failed", -1);
  }
}

// Deterministic and innocuous: usable in indexes, views and triggers.
int registerFoldFunction(sqlite3* db) {
  return sqlite3_create_function_v2(db, kFoldFunction, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                    nullptr, &foldSqlFunction, nullptr, nullptr, nullptr);
}

}  // namespace
}  // namespace engine::text
