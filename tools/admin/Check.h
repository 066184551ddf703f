// Checking a database: the SQLite file's own checks, its schema against
// this program's, and the attendance rows' keys. No Qt here.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "admin/Schema.h"
#include "engine/api.h"

namespace admin {

// Asks for the password of a protected table ("" when none is given).
using PasswordAsker = std::function<std::string(const std::string& table)>;

// What SQLite's integrity_check and foreign_key_check report on the file (the
// engine's SQL functions present); empty when clean.
std::vector<std::string> sqliteFileFindings(const std::string& database);

// The objects of an SQLite file that this program did not make: views,
// triggers, virtual tables, tables other than the schema's, and indexes other
// than the schema's (or SQLite's own for a key), one line each naming it.
std::vector<std::string> foreignSchemaObjects(const std::string& database, const Schema& schema);

// Opens a table of the checked database, asking for its password if needed.
using TableOpener = std::function<std::unique_ptr<engine::Table>(const std::string& name)>;

// Where the database's tables, fields, keys and indexes differ from the schema.
std::vector<std::string> schemaFindings(engine::Connection& connection, const Schema& schema, const TableOpener& open);

// Attendance rows whose participant or presentation does not exist.
struct AttendanceCheck {
  std::int64_t rows = 0;
  std::vector<std::string> dangling;  // one line per such row
};
AttendanceCheck danglingAttendance(const TableOpener& open);

// Everything `events-admin check` reports: the SQLite file's own checks
// (when `sqliteFile` is not empty), the schema, the attendance keys. The
// attendance count is missing when its tables could not be read.
struct CheckReport {
  std::vector<std::string> findings;
  std::optional<AttendanceCheck> attendance;
};
CheckReport checkDatabase(engine::Connection& connection, const std::string& sqliteFile, const TableOpener& open);

// What `check` reports on the schema of an SQLite file reached by its path
// rather than through an alias.
std::vector<std::string> sqliteSchemaFindings(const std::string& file, const PasswordAsker& askPassword);

// A field's type as events-admin prints it: "character(30)", "fixed-point decimal(8,2)".
std::string fieldTypeText(const engine::FieldDef& field);

}  // namespace admin
