// Backups of a database taken while programs write to it, and putting one
// back. No Qt here.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "admin/Check.h"  // PasswordAsker: a restore checks the backup as check does

namespace admin {

// Pages copied so far and the database's page count.
using BackupProgress = std::function<void(int copied, int total)>;

// Copies the database as it was when the copy began (a read snapshot, so a
// program may write meanwhile) into a new single file `target`, mode 0600, in
// rollback-journal mode so that it needs no -wal file. An existing target is
// replaced only with `replace`. Throws std::runtime_error.
void backupSqliteFile(const std::string& database, const std::string& target, bool replace,
                      const BackupProgress& progress);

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

// A pg_dump command line (quoted for a POSIX shell) that writes the database
// of these libpq connection keywords to `file` in pg_dump's custom format.
std::string pgDumpCommand(const std::vector<std::pair<std::string, std::string>>& keywords, const std::string& file);

}  // namespace admin
