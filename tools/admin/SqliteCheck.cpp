// Checks of an SQLite database file itself: its integrity, its foreign
// keys, and the objects in it that are not part of the program's schema.
#include <sqlite3.h>

#include <stdexcept>
#include <string_view>

#include "admin/Check.h"
#include "admin/Printable.h"
#include "admin/SqliteHandle.h"
#include "engine/ascii.h"

namespace admin {

using namespace sqlitefiles;

namespace {

bool startsWithNoCase(const std::string& text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         engine::text::equalsNoCase(std::string_view(text).substr(0, prefix.size()), prefix);
}

}  // namespace

// Lists what sqlite_master holds beyond the schema, in rowid order, one sentence for each object;
// an empty result means nothing foreign. Names are compared ignoring case.
std::vector<std::string> foreignSchemaObjects(const std::string& database, const Schema& schema) {
  if (!exists(database)) throw std::runtime_error("Database file '" + database + "' not found.");
  Handle db(database, SQLITE_OPEN_READONLY);
  auto named = [](const auto& list, const std::string& name) {
    for (const auto& item : list)
      if (engine::text::equalsNoCase(item.name, name)) return true;
    return false;
  };
  // A virtual table is foreign even under a schema table's name. An index must match twice, by its
  // table and by its own name, unless SQLite made it for a key or unique constraint
  // (sqlite_autoindex_). The prefix sqlite_ covers SQLite's own tables, such as sqlite_sequence.
  auto ours = [&](const std::string& type, const std::string& name, const std::string& table, const std::string& sql) {
    const bool virtualTable = startsWithNoCase(sql, "CREATE VIRTUAL");
    if (type == "table")
      return !virtualTable && (named(schema.tables, name) || engine::text::equalsNoCase(name, "_events_passwords") ||
                               startsWithNoCase(name, "sqlite_"));
    if (type == "index")
      return named(schema.tables, table) &&
             (named(schema.indexes, name) || startsWithNoCase(name, "sqlite_autoindex_"));
    return false;  // views and triggers are never the program's
  };
  std::vector<std::string> out;
  // sql is NULL for the indexes SQLite creates itself, which coalesce turns into an empty text.
  for (const auto& row : db.rows("SELECT type, name, tbl_name, coalesce(sql, '') FROM sqlite_master ORDER BY rowid")) {
    const std::string& type = row.at(0);
    if (ours(type, row.at(1), row.at(2), row.at(3))) continue;
    // sqlite_master gives type 'table' for virtual tables too; only the sql text tells them apart.
    const std::string kind = startsWithNoCase(row.at(3), "CREATE VIRTUAL") ? "virtual table" : type;
    out.push_back(kind + " " + printableText(row.at(1)) +
                  (type == "index" || type == "trigger" ? " on " + printableText(row.at(2)) : "") +
                  " is not part of this program's schema");
  }
  return out;
}

// Returns one line per finding, none when both checks pass. Foreign keys need their own query
// because integrity_check does not look at them.
std::vector<std::string> sqliteFileFindings(const std::string& database) {
  if (!exists(database)) throw std::runtime_error("Database file '" + database + "' not found.");
  Handle db(database, SQLITE_OPEN_READONLY);
  std::vector<std::string> out;
  const auto integrity = db.rows("PRAGMA integrity_check");
  // integrity_check answers with the single row 'ok' or with rows describing the problems.
  if (!(integrity.size() == 1 && integrity[0].at(0) == "ok"))
    for (const auto& row : integrity) out.push_back("integrity: " + row.at(0));
  // table, rowid, parent, foreign key index
  for (const auto& row : db.rows("PRAGMA foreign_key_check"))
    out.push_back("foreign key: table " + row.at(0) + ", row " + row.at(1) + " refers to a missing row of " +
                  row.at(2));
  return out;
}

}  // namespace admin
