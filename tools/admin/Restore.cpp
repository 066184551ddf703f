// Putting a backup in place of an SQLite database. The order of the steps
// keeps the database at its path whatever fails: the new copy is written,
// checked and synced beside it first; only then is the database moved aside
// and the copy moved in, and on a failure the database is moved back.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <stdexcept>

#include "admin/AdminSession.h"
#include "admin/Maintenance.h"
#include "admin/SqliteHandle.h"
#include "engine/sqlite_files.h"

namespace admin {

using namespace sqlitefiles;

namespace {

std::function<int(const std::string&)>& faultHook() {
  static std::function<int(const std::string&)> hook;
  return hook;
}

// Runs one step of the restore; false with errno set when it failed, or when
// a test made this step fail.
bool attempt(const char* step, const std::function<bool()>& call) {
  if (faultHook()) {
    if (const int injected = faultHook()(step)) {
      errno = injected;
      return false;
    }
  }
  return call();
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

// Refuses, before anything is touched, a backup that cannot be one.
void refuseUnfitBackup(const std::string& database, const std::string& backup) {
  struct stat st {};
  if (stat(backup.c_str(), &st) != 0) throw std::runtime_error("Backup file '" + backup + "' not found.");
  if (const std::string own = liveFileNamed(database, backup); !own.empty())
    throw std::runtime_error("The backup '" + backup + "' is " +
                             (own == database ? "the database itself." : "the database's own file '" + own + "'."));
  if (!S_ISREG(st.st_mode)) throw std::runtime_error("The backup '" + backup + "' is not a file.");
  if (st.st_size == 0) throw std::runtime_error("The backup '" + backup + "' is empty.");
}

// Writes the backup (with what any -wal beside it holds) into `staged` and
// checks the copy as `check` would: integrity, keys, and the schema.
void stageCopy(const std::string& backup, const std::string& staged, const PasswordAsker& askPassword) {
  {
    Handle source(backup, SQLITE_OPEN_READONLY);
    Handle copy(staged, SQLITE_OPEN_READWRITE);
    copyDatabase(source, copy, {});
  }
  if (!attempt("copy", [] { return true; }))
    throw std::runtime_error("Cannot copy '" + backup + "' into '" + staged + "': " + errnoText() + ".");
  std::vector<std::string> findings = sqliteFileFindings(staged);
  if (findings.empty()) findings = sqliteSchemaFindings(staged, askPassword);
  if (!findings.empty())
    throw std::runtime_error("The backup '" + backup + "' is not a sound database of this program (" +
                             findings.front() + (findings.size() > 1 ? ", ..." : "") + ").");
}

// Gives the copy what the database had: mode, owner and group.
void takeOverAttributes(const TemporaryFile& staged, const struct stat& live) {
  if (!attempt("owner", [&] {
        return ::fchmod(staged.fd(), live.st_mode & 0666) == 0 &&
               ::fchown(staged.fd(), live.st_uid, live.st_gid) == 0;
      }))
    throw std::runtime_error("Cannot give '" + staged.path() + "' the mode, owner and group of the database: " +
                             errnoText() + ".");
}

bool syncFolderOf(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// Renames done so far, undone in reverse order on a failure.
class Moves {
 public:
  bool move(const char* step, const std::string& from, const std::string& to) {
    if (!attempt(step, [&] { return ::rename(from.c_str(), to.c_str()) == 0; })) return false;
    done_.push_back({from, to});
    return true;
  }
  // True when every move was undone.
  bool undo() {
    bool ok = true;
    for (auto it = done_.rbegin(); it != done_.rend(); ++it)
      ok = ::rename(it->second.c_str(), it->first.c_str()) == 0 && ok;
    done_.clear();
    return ok;
  }

 private:
  std::vector<std::pair<std::string, std::string>> done_;
};

}  // namespace

void setRestoreFaultForTesting(std::function<int(const std::string& step)> fault) { faultHook() = std::move(fault); }

std::vector<std::string> sqliteSchemaFindings(const std::string& file, const PasswordAsker& askPassword) {
  engine::AliasConfig alias;
  alias.name = file;
  alias.params = {{"DRIVER", "SQLITE"}, {"PATH", file}};
  AdminSession session(engine::EngineOptions{}, alias, false);
  const TableOpener open = [&](const std::string& name) {
    std::unique_ptr<engine::Table> table;
    engine::Error err;
    engine::Status status = session.connection().openTable(name, false, {}, table, err);
    if (status == engine::Status::PasswordRequired && askPassword)
      status = session.connection().openTable(name, false, {askPassword(name)}, table, err);
    check(status, err);
    return table;
  };
  return schemaFindings(session.connection(), parseSchema(demoSchemaText()), open);
}

std::string restoreSqliteFile(const std::string& database, const std::string& backup,
                              const PasswordAsker& askPassword) {
  const std::string leftAsItIs = " The database '" + database + "' was left as it is.";
  try {
    refuseUnfitBackup(database, backup);
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(e.what() + leftAsItIs);
  }
  engine::ExclusiveDatabaseUse hold(database);
  if (!hold.held())
    throw std::runtime_error("The database '" + database + "' cannot be restored now: " + hold.error() +
                             " Close every program that uses it, then try again.");
  struct stat live {};
  const bool hadDatabase = stat(database.c_str(), &live) == 0;

  TemporaryFile staged(database);
  // The schema check opens the copy through the engine, which leaves a lock
  // file beside it (the copy keeps a rollback journal: nothing else is left).
  struct RemovedAtEnd {
    std::string path;
    ~RemovedAtEnd() { ::unlink(path.c_str()); }
  } stagedLocks{engine::databaseFiles(staged.path()).back()};
  try {
    stageCopy(backup, staged.path(), askPassword);
    if (hadDatabase) takeOverAttributes(staged, live);
    if (!attempt("sync", [&] { return ::fsync(staged.fd()) == 0; }))
      throw std::runtime_error("Cannot write '" + staged.path() + "': " + errnoText() + ".");
    if (hadDatabase && !foldLogIntoFile(database))
      throw std::runtime_error("Another program is reading or writing the database. Close it, then try again.");
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(e.what() + leftAsItIs);
  }

  const std::string kept = hadDatabase ? keptName(database) : "";
  Moves moves;
  std::string failure;
  // A damaged file may keep its log: it moves along, under the name that
  // SQLite looks for beside the kept file.
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const std::string from = database + suffix;
    if (!hadDatabase || (*suffix && !exists(from))) continue;
    if (!moves.move("aside", from, kept + suffix)) {
      failure = "Cannot move '" + from + "' aside to '" + kept + suffix + "': " + errnoText() + ".";
      break;
    }
  }
  if (failure.empty() && !moves.move("in", staged.path(), database))
    failure = "Cannot move '" + staged.path() + "' to '" + database + "': " + errnoText() + ".";
  if (failure.empty() && !attempt("folder", [&] { return syncFolderOf(database); }))
    failure = "Cannot sync the folder of '" + database + "': " + errnoText() + ".";
  if (failure.empty()) {
    staged.keep();  // it is the database now
    return kept;
  }
  if (moves.undo()) throw std::runtime_error(failure + leftAsItIs);
  staged.keep();
  std::string present;
  for (const std::string& file : {database, kept, staged.path()})
    if (!file.empty() && exists(file)) present += (present.empty() ? "'" : ", '") + file + "'";
  throw std::runtime_error(failure + " Putting the database back failed as well (" + errnoText() +
                           "); the files now present: " + present + ".");
}

}  // namespace admin
