// Keeping a database safe: backups of an SQLite file taken while programs
// write to it, putting one back, and checking a database. No Qt here.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "admin/Schema.h"

namespace admin {

// Pages copied so far and the database's page count.
using BackupProgress = std::function<void(int copied, int total)>;

// Copies the database as it was when the copy began (a read snapshot, so a
// program may write meanwhile) into a new single file `target`, mode 0600, in
// rollback-journal mode so that it needs no -wal file. An existing target is
// replaced only with `replace`. Throws std::runtime_error.
void backupSqliteFile(const std::string& database, const std::string& target, bool replace,
                      const BackupProgress& progress);

// Asks for the password of a protected table ("" when none is given).
using PasswordAsker = std::function<std::string(const std::string& table)>;

// Puts a backup in place of `database`. Refused with nothing moved when the
// backup is the database or one of its own files, empty, longer than its
// pages, damaged, holding objects this program did not make (unless
// `allowOtherObjects`), or not a database of this program (checked as
// `check` does, schema included; a protected table's password is asked of
// `askPassword`), and while any engine connection has the database open.
// The backup is only read, and checked before anything is copied; no -wal
// or -shm is left beside it. A -wal of the database that cannot be folded
// into it (a full disk) stops the restore. The copy (with what any -wal
// beside the backup holds) is written, checked and synced beside the
// database first, with the database's mode, owner and group; only then is
// the database moved aside as "<database>.replaced-YYYYMMDD-HHMMSS" (its
// -wal and -shm along) and the copy moved in. On any failure the database
// is moved back, and the message says where every file is. Returns the kept
// name ("" when there was no database). Throws std::runtime_error.
std::string restoreSqliteFile(const std::string& database, const std::string& backup,
                              const PasswordAsker& askPassword = {}, bool allowOtherObjects = false);

// Tests: called before each step of a restore ("copy", "owner", "sync",
// "aside", "in", "folder"); a nonzero answer fails that step with that errno.
// An empty function ends it.
void setRestoreFaultForTesting(std::function<int(const std::string& step)> fault);

// The file that `path` is among the database's own (the database, its -wal,
// -shm, -journal and lock file); "" when it is none of them.
std::string liveFileNamed(const std::string& database, const std::string& path);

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

// A pg_dump command line (quoted for a POSIX shell) that writes the database
// of these libpq connection keywords to `file` in pg_dump's custom format.
std::string pgDumpCommand(const std::vector<std::pair<std::string, std::string>>& keywords, const std::string& file);

}  // namespace admin
