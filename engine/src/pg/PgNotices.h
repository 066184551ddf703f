// Change notices on a server: every committed change of a table raises a
// notification on one channel (a trigger the engine makes with the table,
// or `installChangeNotices` for tables made before), carrying the table and
// the row's identity; the program's connection listens on it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/errors.h"
#include "engine/values.h"
#include "pg/PgCatalog.h"
#include "pg/PgCore.h"

namespace engine::pg {

inline constexpr const char* kChangeChannel = "events_changes";

// Makes the notice function where it is missing, and the triggers on the
// table stored as `table` whose identity is these columns (none: a table
// that only has its physical address; its notices name no row).
Status addChangeTriggers(Core& core, const std::string& table, const std::vector<std::string>& identity, Error& err);
// The identity columns of a table for its triggers.
std::vector<std::string> identityColumns(const Catalog& catalog);

// A notice's payload: the table and the identity's parts as text (nullopt
// for NULL). Nothing when the payload is not one of ours.
struct NoticeText {
  std::string table;
  std::vector<std::optional<std::string>> key;
};
std::optional<NoticeText> parseNotice(const std::string& payload);

// The key of a notice as the table's rows carry it (Row::id); empty when it
// cannot be told (no row named, an identity of another kind).
std::vector<Value> noticeKey(const NoticeText& notice, const Catalog& catalog);

}  // namespace engine::pg
