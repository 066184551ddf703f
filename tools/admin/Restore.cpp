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
#include "admin/Backup.h"
#include "admin/Check.h"
#include "admin/Demo.h"
#include "admin/EngineFailure.h"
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
  std::tm local{};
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

enum class Fold { Done, Busy, Damaged, Failed };

// Folds the write-ahead log into the database file and removes it, so no log
// of the old database can be applied to the restored one. Busy while another
// SQLite program reads or writes the file; a file too damaged to open is
// Damaged (its log is moved aside with it). Any other failure (a full disk)
// is Failed with SQLite's reason in `why`: the log may hold rows that the
// file alone lacks, so the restore must not go on.
Fold foldLogIntoFile(const std::string& database, std::string& why) {
  sqlite3* db = nullptr;
  Fold result = Fold::Done;
  auto outcome = [&](int rc) {
    const int primary = rc & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return Fold::Busy;
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) return Fold::Damaged;
    why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return Fold::Failed;
  };
  const int opened = sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (opened != SQLITE_OK) {
    result = outcome(opened);
  } else {
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode = DELETE", -1, &st, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(st);
    // The pragma answers the old mode when it could not change it.
    if (rc == SQLITE_ROW)
      result = std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "delete") == 0 ? Fold::Done
                                                                                                     : Fold::Busy;
    else result = outcome(sqlite3_errcode(db));
    sqlite3_finalize(st);
  }
  sqlite3_close_v2(db);
  return result;
}

// Reading a backup in WAL mode makes a -shm (and an empty -wal) beside it;
// those this restore made are removed again when it ends.
class SourceCompanions {
 public:
  explicit SourceCompanions(const std::string& backup) {
    for (const char* suffix : {"-wal", "-shm"})
      if (!exists(backup + suffix)) made_.push_back(backup + suffix);
  }
  ~SourceCompanions() {
    for (const std::string& file : made_) {
      struct stat st{};
      if (lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
          (file.back() == 'm' || st.st_size == 0))
        ::unlink(file.c_str());
    }
  }
  SourceCompanions(const SourceCompanions&) = delete;
  SourceCompanions& operator=(const SourceCompanions&) = delete;

 private:
  std::vector<std::string> made_;
};

// Refuses, before a byte is copied, a backup whose size does not match its
// pages (a sparse file claiming gigabytes), that SQLite finds damaged, or
// that holds objects this program did not make (a trigger would run on the
// user's next change) unless `allowOtherObjects`.
void refuseUnsoundSource(const std::string& backup, bool allowOtherObjects) {
  struct stat st{};
  if (stat(backup.c_str(), &st) != 0) throw std::runtime_error("Backup file '" + backup + "' not found.");
  {
    Handle source(backup, SQLITE_OPEN_READONLY);
    const auto size = source.rows("SELECT page_count * page_size FROM pragma_page_count, pragma_page_size");
    const long long pages = size.empty() || size[0].empty() ? 0 : std::stoll(size[0][0]);
    if (st.st_size > pages)
      throw std::runtime_error("The backup '" + backup + "' is " + std::to_string(st.st_size) +
                               " bytes long, but its pages hold " + std::to_string(pages) +
                               ": it is damaged or not a database of this program.");
  }
  const std::vector<std::string> findings = sqliteFileFindings(backup);
  if (!findings.empty())
    throw std::runtime_error("The backup '" + backup + "' is damaged (" + findings.front() +
                             (findings.size() > 1 ? ", ..." : "") + ").");
  if (allowOtherObjects) return;
  const std::vector<std::string> foreign = foreignSchemaObjects(backup, parseSchema(demoSchemaText()));
  if (foreign.empty()) return;
  std::string list;
  for (const auto& line : foreign) list += (list.empty() ? "" : "; ") + line;
  throw std::runtime_error("The backup '" + backup + "' holds objects that this program did not make (" + list +
                           "). A backup taken by events-admin holds none; to restore objects you added "
                           "yourself, give --allow-other-objects.");
}

// Refuses, before anything is touched, a backup that cannot be one.
void refuseUnfitBackup(const std::string& database, const std::string& backup) {
  struct stat st{};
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
        return ::fchmod(staged.fd(), live.st_mode & 0666) == 0 && ::fchown(staged.fd(), live.st_uid, live.st_gid) == 0;
      }))
    throw std::runtime_error("Cannot give '" + staged.path() +
                             "' the mode, owner and group of the database: " + errnoText() + ".");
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

std::string restoreSqliteFile(const std::string& database, const std::string& backup, const PasswordAsker& askPassword,
                              bool allowOtherObjects) {
  const std::string leftAsItIs = " The database '" + database + "' was left as it is.";
  SourceCompanions sourceCompanions(backup);
  try {
    refuseUnfitBackup(database, backup);
    refuseUnsoundSource(backup, allowOtherObjects);
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(e.what() + leftAsItIs);
  }
  engine::ExclusiveDatabaseUse hold(database);
  if (!hold.held())
    throw std::runtime_error("The database '" + database + "' cannot be restored now: " + hold.error() +
                             " Close every program that uses it, then try again.");
  struct stat live{};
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
    std::string why;
    const Fold folded = hadDatabase ? foldLogIntoFile(database, why) : Fold::Done;
    if (folded == Fold::Busy)
      throw std::runtime_error("Another program is reading or writing the database. Close it, then try again.");
    if (folded == Fold::Failed)
      throw std::runtime_error("The write-ahead log '" + database + "-wal' cannot be folded into the database (" + why +
                               "); it may hold rows the database file alone lacks.");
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
