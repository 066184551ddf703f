// The backup of an SQLite database file: one snapshot copied page by page
// into a new file beside the target, which then replaces it.
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>

#include "admin/Backup.h"
#include "admin/SqliteHandle.h"
#include "engine/sqlite_files.h"

namespace admin {

using namespace sqlitefiles;

namespace {

bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa{}, sb{};
  if (stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  std::error_code ec1, ec2;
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
  source.rows("SELECT count(*) FROM sqlite_master");

  TemporaryFile temporary(target);
  {
    Handle copy(temporary.path(), SQLITE_OPEN_READWRITE);
    copyDatabase(source, copy, progress);
  }
  leaveWalMode(temporary.path());
  source.rows("COMMIT");
  temporary.moveTo(target);
}

}  // namespace admin
