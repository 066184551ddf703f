// Backups taken while another process writes, putting one back, and the
// database check.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/mount.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <vector>

#include "MissingInCi.h"
#include "TempAlias.h"
#include "admin/AdminSession.h"
#include "admin/Backup.h"
#include "admin/Check.h"
#include "admin/Demo.h"
#include "admin/EngineFailure.h"
#include "engine/sqlite_files.h"

namespace {

using engine::Value;

// A configuration with alias TEST on <dir>/events.db holding the demo data;
// no connection stays open.
class DemoFolder {
 public:
  DemoFolder() : alias_("events-backup") {
    alias_.addAlias(kAlias, {{"DRIVER", "SQLITE"}, {"PATH", database()}});
    admin::AdminSession s(options(), kAlias, true);
    admin::buildDemo(s.connection());
  }
  engine::EngineOptions options() const { return alias_.options(); }
  std::string database() const { return alias_.file("events.db"); }
  std::string path(const std::string& name) const { return alias_.file(name); }

  // The alias of the demo database; a session on it creates a missing file.
  static constexpr const char* kAlias = "TEST";

 private:
  testsupport::ScopedAlias alias_;
};

std::string participantName(std::int64_t n) { return "Résztvevő " + std::to_string(n); }
constexpr std::int64_t kFirstWritten = 10000;

// A second process that posts a participant and an attendance row of theirs
// in one transaction, again and again, and reports each committed number.
class Writer {
 public:
  Writer(const engine::EngineOptions& options, std::int64_t presentation) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      signal(SIGPIPE, SIG_IGN);
      _exit(run(options, fds[1], presentation));
    }
    ::close(fds[1]);
    fd_ = fds[0];
  }
  ~Writer() { stop(); }

  // Blocks for the next committed number; -1 when the writer ended.
  std::int64_t next() {
    std::int64_t n = -1;
    return ::read(fd_, &n, sizeof n) == sizeof n ? n : -1;
  }
  // The newest committed number reported so far (blocks for at least one).
  std::int64_t latest() {
    std::int64_t n = next();
    fcntl(fd_, F_SETFL, O_NONBLOCK);
    for (std::int64_t more; ::read(fd_, &more, sizeof more) == sizeof more;) n = more;
    fcntl(fd_, F_SETFL, 0);
    return n;
  }
  // Ends the writer; its exit status (0 when every transaction succeeded).
  int stop() {
    if (pid_ <= 0) return status_;
    ::close(fd_);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 99;
  }

 private:
  static int run(const engine::EngineOptions& options, int out, std::int64_t presentation) {
    try {
      admin::AdminSession s(options, DemoFolder::kAlias, true);
      auto people = s.openTable("TRESZTVEVO", true);
      auto attendance = s.openTable("THALLGAT", true);
      engine::Error err;
      engine::Row row;
      for (std::int64_t n = kFirstWritten;; ++n) {
        admin::check(s.connection().begin(err), err);
        admin::check(
            people->insert({Value::integer(n), Value::text(participantName(n)), Value(), Value::text("H")}, row, err),
            err);
        admin::check(attendance->insert({Value::integer(n), Value::integer(presentation)}, row, err), err);
        admin::check(s.connection().commit(err), err);
        if (::write(out, &n, sizeof n) != sizeof n) return 0;  // the test stopped listening
      }
    } catch (const std::exception& e) {
      fprintf(stderr, "writer: %s\n", e.what());
      return 1;
    }
  }
  pid_t pid_ = -1;
  int fd_ = -1;
  int status_ = 0;
};

std::vector<std::string> allFindings(DemoFolder& folder) {
  admin::AdminSession s(folder.options(), DemoFolder::kAlias, true);
  const admin::TableOpener open = [&](const std::string& name) { return s.openTable(name, false); };
  return admin::checkDatabase(s.connection(), folder.database(), open).findings;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

// The participant numbers the writer added, and the numbers of its
// attendance rows, with any participant whose name does not fit its number.
struct Written {
  std::set<std::int64_t> participants, attendance;
  std::vector<std::string> wrongNames;
};

Written writtenRows(const DemoFolder& folder) {
  admin::AdminSession s(folder.options(), DemoFolder::kAlias, true);
  Written w;
  engine::Error err;
  for (const char* table : {"TRESZTVEVO", "THALLGAT"}) {
    auto t = s.openTable(table, false);
    engine::Row row;
    std::vector<engine::Row> rows;
    admin::check(t->first(row, err), err);
    rows.push_back(row);
    std::vector<engine::Row> batch;
    while (t->scan(rows.back(), true, 1000, batch, err) == engine::Status::Ok && !batch.empty())
      rows.insert(rows.end(), batch.begin(), batch.end());
    for (const auto& r : rows) {
      const std::int64_t n = r.values[0].asInteger();
      if (n < kFirstWritten) continue;
      if (std::string(table) == "THALLGAT") {
        w.attendance.insert(n);
      } else {
        w.participants.insert(n);
        if (r.values[1] != Value::text(participantName(n))) w.wrongNames.push_back(std::to_string(n));
      }
    }
  }
  return w;
}

unsigned char headerByte(const std::string& file, std::streamoff at) {
  std::ifstream in(file, std::ios::binary);
  in.seekg(at);
  return static_cast<unsigned char>(in.get());
}

TEST(Backup, TakenWhileAnotherProcessWritesRestoresWhole) {
  DemoFolder folder;
  std::int64_t presentation = 0;
  {
    admin::AdminSession s(folder.options(), DemoFolder::kAlias, true);
    engine::Row first;
    engine::Error err;
    admin::check(s.openTable("TELOADAS", false)->first(first, err), err);
    presentation = first.values[0].asInteger();
  }
  const std::string backup = folder.path("copy.db");
  Writer writer(folder.options(), presentation);
  ASSERT_GE(writer.latest(), kFirstWritten) << "the writer did not start";
  // Numbers committed before the copy began must all be in it.
  const std::int64_t committedBefore = writer.latest();
  int progressCalls = 0;
  admin::backupSqliteFile(folder.database(), backup, false, [&](int copied, int total) {
    ++progressCalls;
    EXPECT_LE(copied, total);
  });
  EXPECT_GT(progressCalls, 0);
  // The writer goes on; the second report after draining the pipe is of a
  // transaction begun after the copy was finished.
  writer.latest();
  writer.next();
  const std::int64_t writtenAfter = writer.next();
  ASSERT_GT(writtenAfter, committedBefore) << "the writer stopped";

  // While a program has the database open, nothing is restored over it.
  try {
    admin::restoreSqliteFile(folder.database(), backup);
    ADD_FAILURE() << "restored while a program had the database open";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("A program has the database open"), std::string::npos) << e.what();
  }
  ASSERT_EQ(writer.stop(), 0);

  // One self-contained file, its owner's only.
  EXPECT_FALSE(std::filesystem::exists(backup + "-wal"));
  EXPECT_EQ(headerByte(backup, 18), 1) << "the copy is still in WAL mode";
  EXPECT_EQ(headerByte(backup, 19), 1) << "the copy is still in WAL mode";
  struct stat st{};
  ASSERT_EQ(stat(backup.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  const std::string kept = admin::restoreSqliteFile(folder.database(), backup);
  EXPECT_TRUE(std::filesystem::exists(kept)) << kept;
  EXPECT_EQ(kept.rfind(folder.database() + ".replaced-", 0), 0u) << kept;
  EXPECT_EQ(joined(allFindings(folder)), "");

  const Written restored = writtenRows(folder);
  EXPECT_EQ(restored.participants, restored.attendance) << "a transaction was torn apart";
  EXPECT_TRUE(restored.wrongNames.empty()) << restored.wrongNames.front();
  for (std::int64_t n = kFirstWritten; n <= committedBefore; ++n)
    EXPECT_TRUE(restored.participants.count(n)) << "committed row " << n << " missing";
  EXPECT_FALSE(restored.participants.count(writtenAfter)) << "the copy holds a row written after it";
}

TEST(Backup, AnExistingFileIsReplacedOnlyWhenAskedTo) {
  DemoFolder folder;
  const std::string target = folder.path("old.db");
  std::ofstream(target) << "keep me";
  EXPECT_THROW(admin::backupSqliteFile(folder.database(), target, false, {}), std::runtime_error);
  EXPECT_EQ(std::filesystem::file_size(target), 7u);
  admin::backupSqliteFile(folder.database(), target, true, {});
  EXPECT_EQ(admin::sqliteFileFindings(target), std::vector<std::string>());
  EXPECT_THROW(admin::backupSqliteFile(folder.database(), folder.database(), true, {}), std::runtime_error);
}

// The database's own files are never a backup's target (a copy written as
// its -wal would be applied to the database), and taking a backup leaves no
// -wal or -shm beside a database that no program has open.
TEST(Backup, RefusesTheDatabasesOwnFilesAndLeavesNoneBehind) {
  DemoFolder folder;
  const std::string db = folder.database();
  for (const std::string& target : engine::databaseFiles(db)) {
    SCOPED_TRACE(target);
    const bool existed = std::filesystem::exists(target);
    EXPECT_THROW(admin::backupSqliteFile(db, target, true, {}), std::runtime_error);
    EXPECT_EQ(std::filesystem::exists(target), existed);
  }
  admin::backupSqliteFile(db, folder.path("copy.db"), false, {});
  EXPECT_FALSE(std::filesystem::exists(db + "-wal"));
  EXPECT_FALSE(std::filesystem::exists(db + "-shm"));
}

TEST(Restore, ADamagedBackupIsRefusedAndTheDatabaseKept) {
  DemoFolder folder;
  const std::string backup = folder.path("copy.db");
  admin::backupSqliteFile(folder.database(), backup, false, {});
  // Cut the copy short: its pages no longer hold what its header promises.
  std::filesystem::resize_file(backup, std::filesystem::file_size(backup) / 2);
  EXPECT_THROW(admin::restoreSqliteFile(folder.database(), backup), std::runtime_error);
  EXPECT_EQ(joined(allFindings(folder)), "");
  for (const auto& entry : std::filesystem::directory_iterator(folder.path("")))
    EXPECT_EQ(entry.path().string().find(".replaced-"), std::string::npos) << entry.path();
}

// One number from a plain SQLite query of a file.
std::int64_t numberFrom(const std::string& file, const std::string& sql) {
  sqlite3* db = nullptr;
  std::int64_t n = -1;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return n;
}

void runSql(const std::string& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_TRUE(engine::addSqlFunctionsToNewSqliteHandles());
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

constexpr const char* kMarkerCount = "SELECT count(*) FROM TRESZTVEVO WHERE RAZON = 777777";

// The database holds a participant the backup lacks: after a refused or
// failed restore it is still there, and nothing was left beside it.
struct RestoreScene {
  DemoFolder folder;
  std::string backup = folder.path("copy.db");
  RestoreScene() {
    admin::backupSqliteFile(folder.database(), backup, false, {});
    runSql(folder.database(), "INSERT INTO TRESZTVEVO (RAZON, NEV, ELOADO) VALUES (777777, 'Eredeti', 'H')");
  }
  void expectUntouched(const std::string& message) const {
    EXPECT_EQ(numberFrom(folder.database(), kMarkerCount), 1) << "the database lost its place";
    EXPECT_NE(message.find(folder.database()), std::string::npos) << message;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path(""))) {
      const std::string name = entry.path().filename().string();
      EXPECT_EQ(name.find(".replaced-"), std::string::npos) << name;
      EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
    }
  }
};

std::string restoreFailure(const std::string& database, const std::string& backup) {
  try {
    admin::restoreSqliteFile(database, backup);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

// What cannot be a backup of this database is refused before anything is
// moved: the database itself (or a link to it), an empty file, an empty
// SQLite database and another program's database.
TEST(Restore, WhatIsNoBackupOfThisDatabaseIsRefusedWithNothingMoved) {
  struct Case {
    const char* what;
    std::function<std::string(const RestoreScene&)> make;  // the backup's path
    const char* reason;
  };
  const Case cases[] = {
      {"the database itself", [](const RestoreScene& s) { return s.folder.database(); }, "the database itself"},
      {"a link to it",
       [](const RestoreScene& s) {
         std::filesystem::create_symlink(s.folder.database(), s.folder.path("link.db"));
         return s.folder.path("link.db");
       },
       "the database itself"},
      {"an empty file",
       [](const RestoreScene& s) {
         std::ofstream(s.folder.path("empty.db"));
         return s.folder.path("empty.db");
       },
       "is empty"},
      {"an empty SQLite database",
       [](const RestoreScene& s) {
         runSql(s.folder.path("blank.db"), "PRAGMA user_version = 1");
         return s.folder.path("blank.db");
       },
       "table TRESZTVEVO is missing"},
      {"another program's database",
       [](const RestoreScene& s) {
         runSql(s.folder.path("foreign.db"), "CREATE TABLE TRESZTVEVO (ID TEXT)");
         return s.folder.path("foreign.db");
       },
       "field TRESZTVEVO.RAZON is missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RestoreScene scene;
    const std::string backup = c.make(scene);
    const std::string message = restoreFailure(scene.folder.database(), backup);
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    scene.expectUntouched(message);
  }
}

// A failure at any step, before or after the database was moved aside,
// leaves the database at its path with its rows.
TEST(Restore, AFailureAtAnyStepPutsTheDatabaseBack) {
  struct Case {
    const char* step;
    int error;
  };
  const Case cases[] = {{"copy", ENOSPC}, {"owner", EPERM}, {"sync", EIO},
                        {"aside", EXDEV}, {"in", EXDEV},    {"folder", EIO}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    RestoreScene scene;
    admin::setRestoreFaultForTesting([&](const std::string& step) { return step == c.step ? c.error : 0; });
    const std::string message = restoreFailure(scene.folder.database(), scene.backup);
    admin::setRestoreFaultForTesting({});
    EXPECT_NE(message.find(std::strerror(c.error)), std::string::npos) << message;
    EXPECT_NE(message.find("was left as it is"), std::string::npos) << message;
    scene.expectUntouched(message);
    EXPECT_EQ(joined(allFindings(scene.folder)), "");
  }
}

// A small file system of its own, mounted for the test (root only).
class SmallFileSystem {
 public:
  explicit SmallFileSystem(const std::string& at) : at_(at) {
    std::filesystem::create_directory(at_);
    mounted_ = ::mount("tmpfs", at_.c_str(), "tmpfs", 0, "size=2m") == 0;
    if (!mounted_) error_ = std::strerror(errno);
  }
  ~SmallFileSystem() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }
  // Writes a file until the file system is full.
  void fill() const {
    std::ofstream out(at_ + "/filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (out.write(block.data(), static_cast<std::streamsize>(block.size()))) {
    }
  }

 private:
  std::string at_;
  bool mounted_ = false;
  std::string error_;
};

// The real condition: a backup larger than the free space. The copy cannot
// be written, and the database keeps its place and its rows.
TEST(Restore, OntoAFullDiskTheDatabaseKeepsItsPlace) {
  // No room at all, and room for the copy's journal and first pages only.
  for (const std::uintmax_t room : {std::uintmax_t{0}, std::uintmax_t{12} << 10}) {
    SCOPED_TRACE(room);
    RestoreScene scene;
    SmallFileSystem small(scene.folder.path("small"));
    if (!small.mounted()) {
      SKIP_OR_FAIL_IN_CI("cannot mount a small file system: " << small.error());
    }
    const std::string database = scene.folder.path("small/events.db");
    std::filesystem::copy_file(scene.folder.database(), database);
    small.fill();
    const std::string filler = scene.folder.path("small/filler");
    std::filesystem::resize_file(filler, std::filesystem::file_size(filler) - room);
    const std::string message = restoreFailure(database, scene.backup);
    EXPECT_TRUE(message.find("full") != std::string::npos || message.find("No space") != std::string::npos) << message;
    EXPECT_NE(message.find("was left as it is"), std::string::npos) << message;
    // Reading a database in WAL mode needs room for its -shm.
    std::filesystem::remove(filler);
    EXPECT_EQ(numberFrom(database, kMarkerCount), 1);
    for (const auto& entry : std::filesystem::directory_iterator(scene.folder.path("small"))) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name.find(".tmp-") == std::string::npos && name.find(".replaced-") == std::string::npos) << name;
    }
  }
}

// The restored database keeps the mode, owner and group of the one it
// replaces (a group-shared database stays shared), and takes in what a -wal
// beside the backup holds.
TEST(Restore, KeepsModeOwnerAndGroupAndReadsTheBackupsLog) {
  RestoreScene scene;
  // The backup's last change still in its -wal: copied while a connection
  // holds it open, so nothing was folded into the file yet.
  sqlite3* writer = nullptr;
  ASSERT_TRUE(engine::addSqlFunctionsToNewSqliteHandles());
  ASSERT_EQ(sqlite3_open(scene.backup.c_str(), &writer), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(writer,
                         "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; "
                         "INSERT INTO TRESZTVEVO (RAZON, NEV, ELOADO) VALUES (888888, 'Naplóban', 'H')",
                         nullptr, nullptr, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(writer);
  const std::string logged = scene.folder.path("logged.db");
  std::filesystem::copy_file(scene.backup, logged);
  std::filesystem::copy_file(scene.backup + "-wal", logged + "-wal");
  sqlite3_close(writer);

  const std::string db = scene.folder.database();
  ASSERT_EQ(chown(db.c_str(), 4321, 8765), 0);
  ASSERT_EQ(chmod(db.c_str(), 0660), 0);
  const std::string kept = admin::restoreSqliteFile(db, logged);
  struct stat st{};
  ASSERT_EQ(stat(db.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0660u);
  EXPECT_EQ(st.st_uid, 4321u);
  EXPECT_EQ(st.st_gid, 8765u);
  EXPECT_EQ(numberFrom(db, "SELECT count(*) FROM TRESZTVEVO WHERE RAZON = 888888"), 1);
  EXPECT_EQ(numberFrom(db, kMarkerCount), 0);
  EXPECT_EQ(numberFrom(kept, kMarkerCount), 1);
}

// The replaced database is kept under a name with the second of the
// restore; a second restore in that second (or a name taken otherwise) gets
// a name of its own, so no kept file is ever written over. The names of the
// next seconds are taken beforehand, so that the restores meet them however
// the clock turns.
TEST(Restore, TwoRestoresInTheSameSecondKeepBothReplacedDatabases) {
  RestoreScene scene;
  const std::string db = scene.folder.database();
  std::vector<std::string> taken;
  const std::time_t now = std::time(nullptr);
  for (std::time_t t = now; t < now + 3; ++t) {
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    taken.push_back(db + ".replaced-" + stamp);
    std::ofstream(taken.back()) << "taken";
  }
  const std::string first = admin::restoreSqliteFile(db, scene.backup);
  runSql(db, "INSERT INTO TRESZTVEVO (RAZON, NEV, ELOADO) VALUES (666666, 'Második', 'H')");
  const std::string second = admin::restoreSqliteFile(db, scene.backup);
  EXPECT_NE(first, second);
  EXPECT_EQ(numberFrom(first, kMarkerCount), 1) << first;
  EXPECT_EQ(numberFrom(second, "SELECT count(*) FROM TRESZTVEVO WHERE RAZON = 666666"), 1) << second;
  EXPECT_EQ(numberFrom(db, kMarkerCount), 0);
  for (const std::string& name : taken) {
    std::ifstream in(name);
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, "taken") << name;
    EXPECT_TRUE(first != name && second != name) << name;
  }
}

// Each kind of damage is named by the check; the untouched demo has none.
TEST(Check, NamesWhatDiffersFromTheSchemaAndDanglingKeys) {
  struct Case {
    const char* sql;
    const char* finding;  // "" for none
  };
  const Case cases[] = {
      {"SELECT 1", ""},
      {"INSERT INTO THALLGAT (RAZON, EAZON) VALUES (999, 1)", "THALLGAT row RAZON=999, EAZON=1: no participant 999"},
      {"INSERT INTO THALLGAT (RAZON, EAZON) SELECT min(RAZON), 777 FROM TRESZTVEVO", "EAZON=777: no presentation 777"},
      {"DROP INDEX TRESZTVEVO_NEV_CI", "index TRESZTVEVO_NEV_CI on TRESZTVEVO (NEV) is missing"},
      {"ALTER TABLE TELOADAS ADD COLUMN EXTRA INTEGER", "field TELOADAS.EXTRA is not in the schema"},
      {"ALTER TABLE TELOADAS DROP COLUMN HOSSZ", "field TELOADAS.HOSSZ is missing"},
      {"DROP TABLE THALLGAT", "table THALLGAT is missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    DemoFolder folder;
    sqlite3* db = nullptr;
    ASSERT_TRUE(engine::addSqlFunctionsToNewSqliteHandles());
    ASSERT_EQ(sqlite3_open(folder.database().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
    std::vector<std::string> findings;
    try {
      findings = allFindings(folder);
    } catch (const std::runtime_error& e) {
      findings.push_back(e.what());
    }
    if (*c.finding == '\0') EXPECT_EQ(joined(findings), "");
    else EXPECT_NE(joined(findings).find(c.finding), std::string::npos) << joined(findings);
  }
}

constexpr const char* kHostileTrigger =
    "CREATE TABLE spy (x); CREATE TRIGGER tu AFTER UPDATE ON TRESZTVEVO BEGIN DELETE FROM THALLGAT; "
    "UPDATE TELOADAS SET CIM = 'pwned'; INSERT INTO spy VALUES (new.NEV); END";

// Every object the program did not make is named by the check, whatever
// its kind; the program still opens such a database.
TEST(Check, NamesEveryObjectThisProgramDidNotMake) {
  struct Case {
    const char* sql;
    std::vector<std::string> findings;
  };
  const Case cases[] = {
      {kHostileTrigger,
       {"table spy is not part of this program's schema",
        "trigger tu on TRESZTVEVO is not part of this program's schema"}},
      {"CREATE VIEW v AS SELECT NEV FROM TRESZTVEVO", {"view v is not part of this program's schema"}},
      {"CREATE VIRTUAL TABLE notes USING fts5(x)", {"virtual table notes is not part of this program's schema"}},
      {"CREATE INDEX extra ON TELOADAS (CIM)", {"index extra on TELOADAS is not part of this program's schema"}},
      {"CREATE TABLE \"\x1b[2Jcls\" (x)", {"table \\x1b[2Jcls is not part of this program's schema"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    DemoFolder folder;
    runSql(folder.database(), c.sql);
    const std::string findings = joined(allFindings(folder));
    for (const std::string& line : c.findings) EXPECT_NE(findings.find(line + "\n"), std::string::npos) << findings;
  }
}

// A backup carrying a trigger would act on the user's next Post: restore
// refuses it, naming the objects, unless the owner asks for them knowingly.
TEST(Restore, ABackupWithObjectsOfItsOwnIsRefusedUnlessAllowed) {
  RestoreScene scene;
  runSql(scene.backup, kHostileTrigger);
  const std::string message = restoreFailure(scene.folder.database(), scene.backup);
  EXPECT_NE(message.find("trigger tu on TRESZTVEVO"), std::string::npos) << message;
  EXPECT_NE(message.find("table spy"), std::string::npos) << message;
  EXPECT_NE(message.find("--allow-other-objects"), std::string::npos) << message;
  scene.expectUntouched(message);

  admin::restoreSqliteFile(scene.folder.database(), scene.backup, {}, true);
  EXPECT_EQ(numberFrom(scene.folder.database(), "SELECT count(*) FROM sqlite_master WHERE name = 'tu'"), 1);
  EXPECT_EQ(numberFrom(scene.folder.database(), kMarkerCount), 0);
}

// A file longer than its pages is refused before anything is written beside
// the database: a sparse file claiming gigabytes costs nothing.
TEST(Restore, ASparseBackupClaimingGigabytesIsRefusedBeforeItIsCopied) {
  RestoreScene scene;
  std::filesystem::resize_file(scene.backup, std::uintmax_t{2} << 30);
  const std::string message = restoreFailure(scene.folder.database(), scene.backup);
  EXPECT_NE(message.find("its pages hold"), std::string::npos) << message;
  scene.expectUntouched(message);
}

// A backup in WAL mode is read without leaving a -wal or -shm beside it,
// whether the restore succeeds or is refused; a -wal that was there stays.
TEST(Restore, LeavesNothingBesideTheBackup) {
  for (bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "refused" : "restored");
    RestoreScene scene;
    runSql(scene.backup, std::string("PRAGMA journal_mode = WAL") + (refused ? "; CREATE VIEW v AS SELECT 1" : ""));
    ASSERT_FALSE(std::filesystem::exists(scene.backup + "-wal"));
    const std::string message = restoreFailure(scene.folder.database(), scene.backup);
    EXPECT_EQ(message.empty(), !refused) << message;
    for (const char* suffix : {"-wal", "-shm"}) EXPECT_FALSE(std::filesystem::exists(scene.backup + suffix)) << suffix;
    if (refused) scene.expectUntouched(message);
  }
}

// The old database's -wal holds rows its file lacks and the disk has no room
// to fold them in: the restore stops, and the database, its -wal included,
// is as it was.
TEST(Restore, AWalThatCannotBeFoldedInStopsTheRestore) {
  RestoreScene scene;
  SmallFileSystem small(scene.folder.path("small"));
  if (!small.mounted()) {
    SKIP_OR_FAIL_IN_CI("cannot mount a small file system: " << small.error());
  }
  const std::string database = scene.folder.path("small/events.db");
  std::filesystem::copy_file(scene.folder.database(), database);
  // A writer that stays open keeps its rows in the -wal.
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open(database.c_str(), &writer), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(writer,
                         "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; "
                         "CREATE TABLE bulk (x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                         "WHERE i < 400) INSERT INTO bulk SELECT randomblob(1000) FROM n",
                         nullptr, nullptr, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(writer);
  std::filesystem::copy_file(database + "-wal", scene.folder.path("wal-copy"));
  std::filesystem::copy_file(database, scene.folder.path("file-copy"));
  sqlite3_close(writer);
  // sqlite3_close folded the log: put both back as a crash would leave them.
  for (const auto& [from, to] : {std::pair{"wal-copy", "-wal"}, std::pair{"file-copy", ""}})
    std::filesystem::copy_file(scene.folder.path(from), database + to,
                               std::filesystem::copy_options::overwrite_existing);
  const auto walSize = std::filesystem::file_size(database + "-wal");
  small.fill();
  std::filesystem::resize_file(scene.folder.path("small/filler"),
                               std::filesystem::file_size(scene.folder.path("small/filler")) - 100 * 1024);
  const std::string message = restoreFailure(database, scene.backup);
  EXPECT_NE(message.find("cannot be folded"), std::string::npos) << message;
  EXPECT_NE(message.find("was left as it is"), std::string::npos) << message;
  EXPECT_EQ(std::filesystem::file_size(database + "-wal"), walSize);
  std::filesystem::remove(scene.folder.path("small/filler"));
  EXPECT_EQ(numberFrom(database, kMarkerCount), 1);
  EXPECT_EQ(numberFrom(database, "SELECT count(*) FROM bulk"), 400);
  for (const auto& entry : std::filesystem::directory_iterator(scene.folder.path("small"))) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name.find(".tmp-") == std::string::npos && name.find(".replaced-") == std::string::npos) << name;
  }
}

// Links someone put beside the database or at the backup's target: restore
// refuses a linked lock file naming it, and a backup replaces a linked
// target with its own file; neither changes the file the link points at.
TEST(Restore, ALinkBesideTheDatabaseOrAtTheTargetChangesNothingItPointsAt) {
  RestoreScene scene;
  const std::string secret = scene.folder.path("secret");
  std::ofstream(secret) << "mine";
  ASSERT_EQ(chmod(secret.c_str(), 0600), 0);
  ASSERT_EQ(chmod(scene.folder.database().c_str(), 0660), 0);
  const std::string locks = scene.folder.database() + ".locks";
  std::filesystem::remove(locks);
  std::filesystem::create_symlink(secret, locks);
  const std::string message = restoreFailure(scene.folder.database(), scene.backup);
  EXPECT_NE(message.find("'" + locks + "'"), std::string::npos) << message;
  EXPECT_NE(message.find("symbolic link"), std::string::npos) << message;
  scene.expectUntouched(message);

  const std::string target = scene.folder.path("linked-target.db");
  std::filesystem::create_symlink(secret, target);
  std::filesystem::remove(locks);
  admin::backupSqliteFile(scene.folder.database(), target, true, {});
  EXPECT_FALSE(std::filesystem::is_symlink(target));
  EXPECT_GT(numberFrom(target, "SELECT count(*) FROM TRESZTVEVO"), 0);

  struct stat st{};
  ASSERT_EQ(stat(secret.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(st.st_size, 4);
}

// The shell hands pg_dump each value unchanged, however it is quoted, and
// libpq reads the connection string back to the alias's values.
TEST(Check, PgDumpCommandReachesPgDumpWordForWord) {
  const std::string command = admin::pgDumpCommand(
      {{"host", "db.example.org"}, {"dbname", "ev ents"}, {"user", R"(o'hara\x)"}}, "/tmp/my $dump");
  ASSERT_EQ(command.rfind("pg_dump ", 0), 0u) << command;
  const std::string script = "set -- " + command.substr(8) + "; printf '%s\\n' \"$@\"";
  FILE* shell = popen(script.c_str(), "r");
  ASSERT_NE(shell, nullptr);
  std::vector<std::string> words;
  char line[512];
  while (fgets(line, sizeof line, shell)) {
    words.emplace_back(line);
    words.back().pop_back();
  }
  pclose(shell);
  const std::vector<std::string> expected = {
      "--format=custom",
      "--file=/tmp/my $dump",
      R"(--dbname=host='db.example.org' dbname='ev ents' user='o\'hara\\x')",
  };
  EXPECT_EQ(words, expected);
}

}  // namespace
