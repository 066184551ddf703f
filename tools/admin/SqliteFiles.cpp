// Backup and integrity check of SQLite database files, and the plain SQLite
// helpers they share with the restore.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "admin/Backup.h"
#include "admin/Check.h"
#include "admin/Printable.h"
#include "admin/SqliteHandle.h"
#include "engine/ascii.h"
#include "engine/sqlite_files.h"

namespace admin {

namespace sqlitefiles {

namespace {
// A database of 2500 pages is copied in three steps, reported as 1024, 2048 and 2500.
constexpr int kPagesPerStep = 1024;
// A step that finds the source busy waits this long before the next try.
constexpr int kBusyWaitMs = 20;
}  // namespace

// If this throws, the destructor does not run, so a failed open closes its own handle. The flags
// are SQLite's; without SQLITE_OPEN_CREATE a missing file is an error.
Handle::Handle(const std::string& path, int flags) : path_(path) {
  if (!engine::addSqlFunctionsToNewSqliteHandles())
    throw std::runtime_error("The engine's SQL functions cannot be added to SQLite.");
  if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    // SQLite usually hands back a handle even when the open fails; its message must be copied
    // before the close frees it. A null handle means it could not be allocated.
    const std::string reason = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close_v2(db_);
    throw std::runtime_error("The database file '" + path + "' cannot be opened: " + reason + ".");
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
}

Handle::~Handle() { sqlite3_close_v2(db_); }

// Runs the first statement of sql and returns its whole result as text, held in memory; NULL
// becomes an empty string, so the two cannot be told apart. Statements without a result, such as
// BEGIN, return no rows.
std::vector<std::vector<std::string>> Handle::rows(const std::string& sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) fail("cannot be read");
  std::vector<std::vector<std::string>> out;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    std::vector<std::string> row;
    for (int i = 0; i < sqlite3_column_count(st); ++i) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
      row.emplace_back(text ? text : "");
    }
    out.push_back(std::move(row));
  }
  // Finalized before the rc test, since fail throws and the statement would stay open.
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) fail("cannot be read");
  return out;
}

void Handle::fail(const std::string& what) const {
  throw std::runtime_error("The database file '" + path_ + "' " + what + ": " +
                           (db_ ? sqlite3_errmsg(db_) : "out of memory") + ".");
}

void copyDatabase(Handle& from, Handle& to, const std::function<void(int copied, int total)>& progress) {
  sqlite3_backup* backup = sqlite3_backup_init(to.db(), "main", from.db(), "main");
  if (!backup) to.fail("cannot receive the copy");
  int rc;
  int busyWaits = 0;
  do {
    rc = sqlite3_backup_step(backup, kPagesPerStep);
    if (progress)
      progress(sqlite3_backup_pagecount(backup) - sqlite3_backup_remaining(backup), sqlite3_backup_pagecount(backup));
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
      // busyWaits counts over the whole copy and is not reset by a step that succeeds. With a
      // limit of 100 ms, five waits of 20 ms would fit and the sixth busy step would break out; rc
      // then still holds the busy code, which the throw below reports.
      if (++busyWaits * kBusyWaitMs > kBusyTimeoutMs) break;
      sqlite3_sleep(kBusyWaitMs);
    }
  } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
  sqlite3_backup_finish(backup);
  if (rc != SQLITE_DONE)
    throw std::runtime_error("Cannot copy '" + from.path() + "' into '" + to.path() + "': " + sqlite3_errstr(rc) + ".");
}

void leaveWalMode(const std::string& path) {
  // The copied header still says WAL; a fresh connection switches the copy
  // to a rollback journal, so it is one self-contained file.
  Handle copy(path, SQLITE_OPEN_READWRITE);
  const auto mode = copy.rows("PRAGMA journal_mode = DELETE");
  if (mode.empty() || mode[0].empty() || mode[0][0] != "delete") copy.fail("stays in WAL mode");
}

bool exists(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0;
}

std::string errnoText() { return std::strerror(errno); }

// mkstemp fills in the X's within path_ and creates the file. The name extends the target's, so
// both lie in one directory and the rename need not cross file systems.
TemporaryFile::TemporaryFile(const std::string& beside) : path_(beside + ".tmp-XXXXXX") {
  const int fd = mkstemp(path_.data());
  if (fd < 0) throw std::runtime_error("Cannot create a file beside '" + beside + "': " + errnoText() + ".");
  fd_ = fd;
}

// Without a successful moveTo the file is deleted, also when an exception unwinds. Connections to
// the file must be closed first: closing fd_ drops the process's POSIX locks on it.
TemporaryFile::~TemporaryFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!kept_) ::unlink(path_.c_str());
  // What SQLite kept beside the file under its temporary name serves nothing
  // once it was moved or removed.
  for (const char* suffix : {"-wal", "-shm", "-journal"}) ::unlink((path_ + suffix).c_str());
}

// fsync comes before rename, so that after a crash the target name does not stand for data never
// written. The rename replaces an existing target in one step; if either call fails, kept_ stays
// false and the old target remains.
void TemporaryFile::moveTo(const std::string& target) {
  if (::fsync(fd_) != 0 || ::rename(path_.c_str(), target.c_str()) != 0)
    throw std::runtime_error("Cannot write '" + target + "': " + errnoText() + ".");
  kept_ = true;
}

}  // namespace sqlitefiles

using namespace sqlitefiles;

namespace {

bool startsWithNoCase(const std::string& text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         engine::text::equalsNoCase(std::string_view(text).substr(0, prefix.size()), prefix);
}

bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa{}, sb{};
  if (stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  std::error_code ec1, ec2;
  // For a file not there yet the paths are compared: with /d/sub present, /d/sub/../x becomes
  // /d/x. An error counts as different.
  const auto ca = std::filesystem::weakly_canonical(a, ec1), cb = std::filesystem::weakly_canonical(b, ec2);
  return !ec1 && !ec2 && ca == cb;
}

}  // namespace

std::string liveFileNamed(const std::string& database, const std::string& path) {
  for (const std::string& own : engine::databaseFiles(database))
    if (sameFile(own, path)) return own;
  return "";
}

void backupSqliteFile(const std::string& database, const std::string& target, bool replace,
                      const BackupProgress& progress) {
  if (!exists(database)) throw std::runtime_error("Database file '" + database + "' not found.");
  // Covers files that do not exist at the moment, because sameFile compares paths as well; replace
  // does not override this test.
  if (const std::string own = liveFileNamed(database, target); !own.empty())
    throw std::runtime_error("'" + target + "' is " +
                             (own == database ? "the database itself" : "the database's own file '" + own + "'") +
                             "; write the backup to another file.");
  if (exists(target) && !replace) throw std::runtime_error("'" + target + "' exists; give --force to replace it.");

  // Opened for writing where it may be: the last connection to close a
  // database in WAL mode removes the -wal and -shm that reading it made.
  Handle source(database, SQLITE_OPEN_READWRITE);
  // One read transaction for the whole copy: every step reads the same
  // snapshot, so writers carry on and the copy never has to start again.
  source.rows("BEGIN");
  // BEGIN alone takes no snapshot; the first read does.
  source.rows("SELECT count(*) FROM sqlite_master");

  TemporaryFile temporary(target);
  {
    Handle copy(temporary.path(), SQLITE_OPEN_READWRITE);
    copyDatabase(source, copy, progress);
  }
  // The block above has closed the copying connection, so the new one can change the journal mode.
  leaveWalMode(temporary.path());
  source.rows("COMMIT");
  // Last step: a failure anywhere before it leaves an existing target untouched.
  temporary.moveTo(target);
}

std::vector<std::string> foreignSchemaObjects(const std::string& database, const Schema& schema) {
  if (!exists(database)) throw std::runtime_error("Database file '" + database + "' not found.");
  Handle db(database, SQLITE_OPEN_READONLY);
  auto named = [](const auto& list, const std::string& name) {
    for (const auto& item : list)
      if (engine::text::equalsNoCase(item.name, name)) return true;
    return false;
  };
  // Decides from the sqlite_master row and the schema alone. An index on a table outside the
  // schema is never ours, even with a schema index's name.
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
  for (const auto& row : db.rows("SELECT type, name, tbl_name, coalesce(sql, '') FROM sqlite_master ORDER BY rowid")) {
    const std::string& type = row.at(0);
    if (ours(type, row.at(1), row.at(2), row.at(3))) continue;
    const std::string kind = startsWithNoCase(row.at(3), "CREATE VIRTUAL") ? "virtual table" : type;
    out.push_back(kind + " " + printableText(row.at(1)) +
                  (type == "index" || type == "trigger" ? " on " + printableText(row.at(2)) : "") +
                  " is not part of this program's schema");
  }
  return out;
}

std::vector<std::string> sqliteFileFindings(const std::string& database) {
  if (!exists(database)) throw std::runtime_error("Database file '" + database + "' not found.");
  Handle db(database, SQLITE_OPEN_READONLY);
  std::vector<std::string> out;
  const auto integrity = db.rows("PRAGMA integrity_check");
  // Anything but one row reading 'ok' is a list of problems, each passed on as its own finding.
  if (!(integrity.size() == 1 && integrity[0].at(0) == "ok"))
    for (const auto& row : integrity) out.push_back("integrity: " + row.at(0));
  // table, rowid, parent, foreign key index
  for (const auto& row : db.rows("PRAGMA foreign_key_check"))
    out.push_back("foreign key: table " + row.at(0) + ", row " + row.at(1) + " refers to a missing row of " +
                  row.at(2));
  return out;
}

}  // namespace admin
