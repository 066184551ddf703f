// Files that someone else put beside a database in a shared folder: the
// engine never follows a link there, never changes or writes a file that is
// not its own lock file, and says which file it refused.
#include <grp.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "EngineFixture.h"
#include "MissingInCi.h"
#include "engine/linked.h"

namespace enginetest {
namespace {

// A user and a group that exist on no machine's files but these.
constexpr uid_t kOtherUser = 64991;
constexpr gid_t kSharedGroup = 64992;
constexpr gid_t kOtherGroup = 64993;

mode_t modeOf(const std::string& path) {
  struct stat st{};
  return lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// <dir>/events.db made by SQLite alone (no lock file yet), with `mode`.
struct Database {
  testsupport::TempFolder dir;
  testsupport::ScopedConfig config{dir, "[Test]\nDRIVER = SQLITE\nPATH = events.db\n"};
  std::string file = dir.file("events.db");
  std::string locks = file + ".locks";

  explicit Database(mode_t mode) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "CREATE TABLE T(ID INTEGER PRIMARY KEY)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    EXPECT_EQ(chmod(file.c_str(), mode), 0);
  }
  Status connect(engine::Error& err) {
    std::unique_ptr<engine::Engine> engine = engine::startEngine(config.options(), err);
    if (!engine) return Status::Failed;
    std::unique_ptr<engine::Connection> conn;
    return engine->connect("TEST", nullptr, conn, err);
  }
};

// Runs `body` in a child process as user kOtherUser, a member of
// kSharedGroup only; its exit status is the answer.
int asGroupMember(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    const gid_t groups[] = {kSharedGroup};
    if (setgroups(1, groups) != 0 || setgid(kSharedGroup) != 0 || setuid(kOtherUser) != 0) _exit(90);
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

struct Planted {
  const char* name;
  // Puts something at `locks` and returns the file whose mode must not change.
  std::function<std::string(const Database&)> plant;
  bool needsRoot;
  const char* reason;  // empty: the file is used
};

TEST(HostileFiles, WhatIsPutInPlaceOfTheLockFileIsRefusedAndLeftAsItWas) {
  const Planted cases[] = {
      {"a link to the user's own private file",
       [](const Database& d) {
         const std::string secret = d.dir.file("secret");
         d.dir.writeFile("secret", "mine");
         chmod(secret.c_str(), 0600);
         EXPECT_EQ(symlink(secret.c_str(), d.locks.c_str()), 0);
         return secret;
       },
       false, "symbolic link"},
      {"a link to nowhere",
       [](const Database& d) {
         EXPECT_EQ(symlink(d.dir.file("made-through-link").c_str(), d.locks.c_str()), 0);
         return d.dir.file("made-through-link");
       },
       false, "symbolic link"},
      {"a second name of the user's own private file",
       [](const Database& d) {
         const std::string secret = d.dir.file("secret");
         d.dir.writeFile("secret", "mine");
         chmod(secret.c_str(), 0600);
         EXPECT_EQ(link(secret.c_str(), d.locks.c_str()), 0);
         return secret;
       },
       false, "hard link"},
      {"a FIFO",
       [](const Database& d) {
         mkfifo(d.locks.c_str(), 0666);
         return d.locks;
       },
       false, "not a regular file"},
      {"a folder",
       [](const Database& d) {
         mkdir(d.locks.c_str(), 0777);
         return d.locks;
       },
       false, "not a regular file"},
      {"a file of a user outside the database's group",
       [](const Database& d) {
         d.dir.writeFile("events.db.locks", "");
         chmod(d.locks.c_str(), 0666);
         EXPECT_EQ(chown(d.locks.c_str(), kOtherUser, kOtherGroup), 0);
         return d.locks;
       },
       true, "belongs to"},
      {"a group member's lock file",
       [](const Database& d) {
         EXPECT_EQ(chown(d.file.c_str(), geteuid(), kSharedGroup), 0);
         d.dir.writeFile("events.db.locks", "");
         chmod(d.locks.c_str(), 0660);
         EXPECT_EQ(chown(d.locks.c_str(), kOtherUser, kSharedGroup), 0);
         return d.locks;
       },
       true, ""},
  };
  for (const Planted& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsRoot && geteuid() != 0) {
      if (testsupport::RunningInCi()) ADD_FAILURE() << "other users' files need root (required in CI)";
      continue;
    }
    Database d(0660);
    const std::string watched = c.plant(d);
    const mode_t before = modeOf(watched);
    engine::Error err;
    const Status status = d.connect(err);
    if (*c.reason) {
      EXPECT_EQ(status, Status::Failed);
      const std::string text = describe(err);
      EXPECT_NE(text.find("'" + d.locks + "'"), std::string::npos) << text;
      EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    } else {
      EXPECT_EQ(status, Status::Ok) << describe(err);
    }
    EXPECT_EQ(modeOf(watched), before);
    EXPECT_EQ(modeOf(d.dir.file("made-through-link")), 0u);
  }
}

// The owner used the database while it was still private, so the lock file
// is 0600; a member of the group the database is shared with later cannot
// open it and is told what its owner runs to share it. Afterwards the member
// takes record locks.
TEST(HostileFiles, AGroupMemberIsToldHowToShareALockFileLeftPrivate) {
  if (geteuid() != 0) {
    SKIP_OR_FAIL_IN_CI("another user's process needs root");
  }
  Database d(0600);
  ASSERT_EQ(chown(d.dir.path().c_str(), geteuid(), kSharedGroup), 0);
  ASSERT_EQ(chmod(d.dir.path().c_str(), 02770), 0);
  ASSERT_EQ(chown(d.file.c_str(), geteuid(), kSharedGroup), 0);
  engine::Error err;
  ASSERT_EQ(d.connect(err), Status::Ok) << describe(err);
  ASSERT_EQ(modeOf(d.locks), 0600u);
  ASSERT_EQ(chmod(d.file.c_str(), 0660), 0);
  ASSERT_EQ(chown(d.config.path().c_str(), kOtherUser, kSharedGroup), 0);

  const std::string command = "chmod 0660 '" + d.locks + "'";
  auto memberLocks = [&d, &command](bool toldToShare) {
    return asGroupMember([&] {
      engine::Error e;
      std::unique_ptr<engine::Engine> engine = engine::startEngine(d.config.options(), e);
      std::unique_ptr<engine::Connection> conn;
      std::unique_ptr<engine::Table> table;
      engine::Row row;
      if (!engine || engine->connect("TEST", nullptr, conn, e) != Status::Ok) return 1;
      if (conn->openTable("T", true, {}, table, e) != Status::Ok) return 2;
      if (table->insert({engine::Value::integer(toldToShare ? 1 : 2)}, row, e) != Status::Ok) return 3;
      const Status locked = table->lock(row, e);
      if (toldToShare) return locked == Status::Failed && describe(e).find(command) != std::string::npos ? 0 : 4;
      return locked == Status::Ok ? 0 : 5;
    });
  };
  EXPECT_EQ(memberLocks(true), 0);
  ASSERT_EQ(chmod(d.locks.c_str(), 0660), 0);
  EXPECT_EQ(memberLocks(false), 0);
}

}  // namespace
}  // namespace enginetest

namespace enginetest {
namespace {

// A trigger of the file's own that never ends: the statement calls the
// activity hook as a wait for a server does, Giving up ends it with nothing
// written, and the connection goes on.
TEST(HostileFiles, AStatementThatNeverEndsAsksTheActivityHookAndEndsOnGiveUp) {
  Database d(0600);
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(d.file.c_str(), &raw), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw,
                         "CREATE TABLE P (ID INTEGER PRIMARY KEY, NEV TEXT); INSERT INTO P VALUES (1, 'before');"
                         "CREATE VIEW endless AS WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r) "
                         "SELECT i FROM r;"
                         "CREATE TRIGGER spin AFTER UPDATE ON P BEGIN SELECT count(*) FROM endless; END",
                         nullptr, nullptr, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(raw);
  sqlite3_close(raw);

  engine::Error err;
  std::unique_ptr<engine::Engine> engine = engine::startEngine(d.config.options(), err);
  ASSERT_TRUE(engine) << describe(err);
  int calls = 0;
  engine->setActivityHook(
      [&calls] { return ++calls >= 4 ? engine::WaitAnswer::GiveUp : engine::WaitAnswer::KeepWaiting; });
  std::unique_ptr<engine::Connection> conn;
  std::unique_ptr<engine::Table> table;
  engine::Row row, written;
  ASSERT_EQ(engine->connect("TEST", nullptr, conn, err), Status::Ok) << describe(err);
  ASSERT_EQ(conn->openTable("P", true, {}, table, err), Status::Ok) << describe(err);
  ASSERT_EQ(table->first(row, err), Status::Ok) << describe(err);
  const int callsBefore = calls;
  EXPECT_EQ(callsBefore, 0) << "a short request called the hook";

  EXPECT_EQ(table->update(row, {engine::Value::integer(1), engine::Value::text("after")}, written, err),
            Status::Failed);
  EXPECT_NE(describe(err).find("cancelled"), std::string::npos) << describe(err);
  EXPECT_EQ(calls, 4);
  engine::Row reread;
  ASSERT_EQ(table->first(reread, err), Status::Ok) << describe(err);
  EXPECT_EQ(reread.values.at(1), engine::Value::text("before"));
}

}  // namespace
}  // namespace enginetest

namespace enginetest {
namespace {

// A configuration another user wrote or may change could send the login to
// their server; a database everyone may change could carry their trigger.
// Each is refused with the reason and the command that mends it.
TEST(HostileFiles, AConfigurationOrDatabaseOthersMayChangeIsRefused) {
  struct Case {
    const char* name;
    mode_t configMode, databaseMode;
    uid_t configOwner;   // 0: this user's
    const char* reason;  // empty: used
  };
  const Case cases[] = {
      {"private files", 0600, 0600, 0, ""},
      {"a readable configuration, a group-shared database", 0644, 0660, 0, ""},
      {"a group-writable configuration", 0664, 0600, 0,
       "(mode 0664) and so point the program at a server of theirs; run: chmod go-w '"},
      {"a configuration everyone may change", 0606, 0600, 0, "run: chmod go-w '"},
      {"another user's configuration", 0644, 0600, kOtherUser, "belongs to another user (64991)"},
      {"a database everyone may change", 0600, 0666, 0, "every user may change it (mode 0666); run: chmod o-w '"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.configOwner != 0 && geteuid() != 0) {
      if (testsupport::RunningInCi()) ADD_FAILURE() << "another user's file needs root (required in CI)";
      continue;
    }
    Database d(c.databaseMode);
    ASSERT_EQ(chmod(d.config.path().c_str(), c.configMode), 0);
    if (c.configOwner != 0) {
      ASSERT_EQ(chown(d.config.path().c_str(), c.configOwner, kOtherGroup), 0);
    }
    engine::Error err;
    const Status status = d.connect(err);
    if (*c.reason == '\0') {
      EXPECT_EQ(status, Status::Ok) << describe(err);
      continue;
    }
    EXPECT_EQ(status, Status::Failed);
    EXPECT_NE(describe(err).find(c.reason), std::string::npos) << describe(err);
  }
}

}  // namespace
}  // namespace enginetest
