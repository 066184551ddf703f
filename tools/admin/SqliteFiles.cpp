// Backup, restore and integrity check of SQLite database files.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>

#include "admin/Maintenance.h"
#include "engine/admin.h"

namespace admin {

namespace {

constexpr int kBusyTimeoutMs = 5000;
constexpr int kPagesPerStep = 1024;

// One plain SQLite connection; every failure is thrown with the file's name.
class Handle {
 public:
  Handle(const std::string& path, int flags) : path_(path) {
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
      const std::string reason = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close_v2(db_);
      throw std::runtime_error("The database file '" + path + "' cannot be opened: " + reason + ".");
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    engine::registerSqlFunctions(db_);
  }
  ~Handle() { sqlite3_close_v2(db_); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  sqlite3* db() const { return db_; }

  // Every row of a statement without parameters, each column as text.
  std::vector<std::vector<std::string>> rows(const std::string& sql) {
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

  [[noreturn]] void fail(const std::string& what) const {
    throw std::runtime_error("The database file '" + path_ + "' " + what + ": " +
                             (db_ ? sqlite3_errmsg(db_) : "out of memory") + ".");
  }

 private:
  std::string path_;
  sqlite3* db_ = nullptr;
};

bool exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

std::string errnoText() { return std::strerror(errno); }

// A new, empty, owner-only file in the folder of `beside`, removed again
// unless keep() was called.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& beside) : path_(beside + ".tmp-XXXXXX") {
    const int fd = mkstemp(path_.data());
    if (fd < 0) throw std::runtime_error("Cannot create a file beside '" + beside + "': " + errnoText() + ".");
    fd_ = fd;
  }
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!kept_) ::unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  const std::string& path() const { return path_; }
  int fd() const { return fd_; }
  // Moves it to `target` (replacing what is there) once its data is on disk.
  void moveTo(const std::string& target) {
    if (::fsync(fd_) != 0 || ::rename(path_.c_str(), target.c_str()) != 0)
      throw std::runtime_error("Cannot write '" + target + "': " + errnoText() + ".");
    kept_ = true;
  }

 private:
  std::string path_;
  int fd_ = -1;
  bool kept_ = false;
};

void copyBytes(const std::string& from, int to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) throw std::runtime_error("Cannot read '" + from + "': " + errnoText() + ".");
  char buffer[1 << 16];
  ssize_t n;
  while ((n = ::read(in, buffer, sizeof buffer)) > 0) {
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(to, buffer + done, static_cast<std::size_t>(n - done));
      if (w < 0) {
        ::close(in);
        throw std::runtime_error(std::string("Cannot write the restored database: ") + errnoText() + ".");
      }
      done += w;
    }
  }
  ::close(in);
  if (n < 0) throw std::runtime_error("Cannot read '" + from + "': " + errnoText() + ".");
}

std::string timeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local {};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

std::string keptName(const std::string& database) {
  const std::string base = database + ".replaced-" + timeStamp();
  std::string name = base;
  for (int n = 2; exists(name); ++n) name = base + "-" + std::to_string(n);
  return name;
}

// Folds the write-ahead log into the database file and removes it, so no log
// of the old database can be applied to the restored one. False while another
// SQLite program reads or writes the file; a file too damaged to open counts
// as free (its log is moved aside with it).
bool foldLogIntoFile(const std::string& database) {
  sqlite3* db = nullptr;
  bool free = true;
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode = DELETE", -1, &st, nullptr) == SQLITE_OK) {
      const int rc = sqlite3_step(st);
      // The pragma answers the old mode when it could not change it.
      if (rc == SQLITE_ROW)
        free = std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "delete") == 0;
      else
        free = (rc & 0xff) != SQLITE_BUSY && (rc & 0xff) != SQLITE_LOCKED;
    }
    sqlite3_finalize(st);
  }
  sqlite3_close_v2(db);
  return free;
}

}  // namespace

void backupSqliteFile(const std::string& database, const std::string& target, bool replace,
                      const BackupProgress& progress) {
  if (!exists(database)) throw std::runtime_error("Database file '" + database + "' not found.");
  if (exists(target) && !replace)
    throw std::runtime_error("'" + target + "' exists; give --force to replace it.");
  struct stat a {}, b {};
  if (stat(database.c_str(), &a) == 0 && stat(target.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
      a.st_ino == b.st_ino)
    throw std::runtime_error("'" + target + "' is the database itself.");

  Handle source(database, SQLITE_OPEN_READONLY);
  // One read transaction for the whole copy: every step reads the same
  // snapshot, so writers carry on and the copy never has to start again.
  source.rows("BEGIN");
  source.rows("SELECT count(*) FROM sqlite_master");

  TemporaryFile temporary(target);
  {
    Handle copy(temporary.path(), SQLITE_OPEN_READWRITE);
    sqlite3_backup* backup = sqlite3_backup_init(copy.db(), "main", source.db(), "main");
    if (!backup) copy.fail("cannot receive the backup");
    int rc;
    do {
      rc = sqlite3_backup_step(backup, kPagesPerStep);
      if (progress) progress(sqlite3_backup_pagecount(backup) - sqlite3_backup_remaining(backup),
                             sqlite3_backup_pagecount(backup));
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) copy.fail("could not be copied completely");
  }
  {
    // The copied header still says WAL; a fresh connection switches the copy
    // to a rollback journal, so it is one self-contained file.
    Handle copy(temporary.path(), SQLITE_OPEN_READWRITE);
    const auto mode = copy.rows("PRAGMA journal_mode = DELETE");
    if (mode.empty() || mode[0].empty() || mode[0][0] != "delete") copy.fail("stays in WAL mode");
  }
  source.rows("COMMIT");
  temporary.moveTo(target);
}

std::string restoreSqliteFile(const std::string& database, const std::string& backup) {
  if (!exists(backup)) throw std::runtime_error("Backup file '" + backup + "' not found.");
  const std::vector<std::string> findings = sqliteFileFindings(backup);
  if (!findings.empty())
    throw std::runtime_error("The backup '" + backup + "' fails its integrity check (" + findings.front() +
                             "); the database was left as it is.");

  engine::ExclusiveDatabaseUse hold(database);
  if (!hold.held())
    throw std::runtime_error("The database '" + database + "' cannot be restored now: " + hold.error() +
                             " Close every program that uses it, then try again.");

  std::string kept;
  mode_t mode = S_IRUSR | S_IWUSR;
  struct stat st {};
  if (stat(database.c_str(), &st) == 0) {
    mode = st.st_mode & 0666;
    if (!foldLogIntoFile(database))
      throw std::runtime_error("The database '" + database +
                               "' cannot be restored now: another program is reading or writing it. "
                               "Close it, then try again.");
    kept = keptName(database);
    // A damaged file may keep its log: it moves along, under the name that
    // SQLite looks for beside the kept file.
    for (const char* suffix : {"", "-wal", "-shm"}) {
      const std::string from = database + suffix;
      if ((exists(from) || !*suffix) && ::rename(from.c_str(), (kept + suffix).c_str()) != 0)
        throw std::runtime_error("Cannot move '" + from + "' aside: " + errnoText() + ".");
    }
  }
  TemporaryFile temporary(database);
  copyBytes(backup, temporary.fd());
  if (::fchmod(temporary.fd(), mode) != 0)
    throw std::runtime_error("Cannot set the mode of the restored database: " + errnoText() + ".");
  temporary.moveTo(database);
  return kept;
}

std::vector<std::string> sqliteFileFindings(const std::string& database) {
  if (!exists(database)) throw std::runtime_error("Database file '" + database + "' not found.");
  Handle db(database, SQLITE_OPEN_READONLY);
  std::vector<std::string> out;
  const auto integrity = db.rows("PRAGMA integrity_check");
  if (!(integrity.size() == 1 && integrity[0].at(0) == "ok"))
    for (const auto& row : integrity) out.push_back("integrity: " + row.at(0));
  // table, rowid, parent, foreign key index
  for (const auto& row : db.rows("PRAGMA foreign_key_check"))
    out.push_back("foreign key: table " + row.at(0) + ", row " + row.at(1) + " refers to a missing row of " +
                  row.at(2));
  return out;
}

}  // namespace admin
