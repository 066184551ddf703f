// Plain SQLite connections, copies and new files beside a database, shared
// by the backup, the restore and the check of SQLite database files.
#include "admin/SqliteHandle.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "admin/Printable.h"
#include "engine/sqlite_files.h"

namespace admin {

namespace sqlitefiles {

namespace {
constexpr int kPagesPerStep = 1024;
// A step that finds the source busy waits this long before the next try.
constexpr int kBusyWaitMs = 20;
}  // namespace

Handle::Handle(const std::string& path, int flags) : path_(path) {
  if (!engine::addSqlFunctionsToNewSqliteHandles())
    throw std::runtime_error("The engine's SQL functions cannot be added to SQLite.");
  if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    const std::string reason = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close_v2(db_);
    throw std::runtime_error("The database file '" + path + "' cannot be opened: " + reason + ".");
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
}

Handle::~Handle() { sqlite3_close_v2(db_); }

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

TemporaryFile::TemporaryFile(const std::string& beside) : path_(beside + ".tmp-XXXXXX") {
  const int fd = mkstemp(path_.data());
  if (fd < 0) throw std::runtime_error("Cannot create a file beside '" + beside + "': " + errnoText() + ".");
  fd_ = fd;
}

TemporaryFile::~TemporaryFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!kept_) ::unlink(path_.c_str());
  // What SQLite kept beside the file under its temporary name serves nothing
  // once it was moved or removed.
  for (const char* suffix : {"-wal", "-shm", "-journal"}) ::unlink((path_ + suffix).c_str());
}

void TemporaryFile::moveTo(const std::string& target) {
  if (::fsync(fd_) != 0 || ::rename(path_.c_str(), target.c_str()) != 0)
    throw std::runtime_error("Cannot write '" + target + "': " + errnoText() + ".");
  kept_ = true;
}

}  // namespace sqlitefiles

}  // namespace admin
