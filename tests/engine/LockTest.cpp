// Record locks seen by other connections and other processes.
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <regex>

#include "EngineFixture.h"

using namespace enginetest;
using V = engine::Value;

namespace {

// Each test starts with two stored rows that nobody has locked. The table and rows are opened in
// this process; a test adds the competing holder, which is another process, connection or engine.
class Locks : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // A skip or fatal failure in the base SetUp() only returns from that function, so it has to be
    // checked here before the database is used.
    if (IsSkipped() || HasFatalFailure()) return;
    create({"L", {field("ID", FieldType::Int32), field("NEV", FieldType::VarChar, 20)}, {"ID"}});
    table_ = open("L");
    first_ = insert(*table_, {V::integer(1), V::text("a")});
    second_ = insert(*table_, {V::integer(2), V::text("b")});
  }

  // A child process that locks the first row and waits to be killed.
  pid_t lockInChild() {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
      // The child starts an engine and connection of its own, so that the lock belongs to the
      // child's process and not to objects copied from the parent by fork().
      close(ready[0]);
      engine::Error err;
      std::unique_ptr<engine::Engine> e = engine::startEngine(options(), err);
      std::unique_ptr<engine::Connection> c;
      std::unique_ptr<engine::Table> t;
      if (!e || e->connect("TEST", credentials(), c, err) != Status::Ok ||
          c->openTable("L", true, {}, t, err) != Status::Ok || t->lock(first_, err) != Status::Ok)
        _exit(1);
      // One byte tells the parent that the lock is held. All exits use _exit(), which skips the
      // exit handlers and static destructors inherited from the parent.
      char ok = 1;
      if (write(ready[1], &ok, 1) != 1) _exit(1);
      for (;;) pause();
    }
    // The parent must drop its copy of the write end before reading. Otherwise a child that exits
    // without the lock would never cause end of file, and read() would wait forever.
    close(ready[1]);
    char ok = 0;
    bool locked = read(ready[0], &ok, 1) == 1 && ok == 1;
    close(ready[0]);
    return locked ? pid : -1;
  }

  std::unique_ptr<engine::Table> table_;
  engine::Row first_, second_;
};

// The user a holder is known by: the login on a server, else this
// process's user; the host is this machine.
std::string holderPattern(bool postgres) {
  // The array is one longer than the size passed on, so the last byte stays zero and the name is
  // terminated even when cut short.
  char host[HOST_NAME_MAX + 1] = {};
  gethostname(host, sizeof host - 1);
  const passwd* me = getpwuid(geteuid());
  const std::string user = postgres ? std::getenv("EVENTS_TEST_PG_USER") : me ? me->pw_name : "";
  return "Held by " + user + " \\(" + host + "\\) since [0-9]{2}:[0-9]{2}\\.";
}

TEST_P(Locks, HeldByAnotherProcessUntilItDies) {
  pid_t child = lockInChild();
  ASSERT_GT(child, 0);
  engine::Error err;
  EXPECT_EQ(table_->lock(first_, err), Status::Failed);
  EXPECT_EQ(err.code, engine::code::kRecordLocked);
  EXPECT_EQ(err.texts[0], "Record locked by another user.");
  ASSERT_GE(err.texts.size(), 3u) << describe(err);
  EXPECT_TRUE(std::regex_match(err.texts[1], std::regex(holderPattern(postgres())))) << err.texts[1];
  EXPECT_NE(describe(err).find("L"), std::string::npos);

  // The admin's list names the record and its holder, the child.
  std::vector<engine::RecordLock> locks;
  // The refused attempt above must leave no entry of its own, so one lock is expected, not two.
  ASSERT_EQ(db().recordLocks(locks, err), Status::Ok) << describe(err);
  ASSERT_EQ(locks.size(), 1u);
  EXPECT_EQ(locks[0].table, "L");
  EXPECT_EQ(locks[0].key, "ID=1");
  EXPECT_GT(locks[0].since, 0);
  if (!postgres()) {
    EXPECT_EQ(locks[0].pid, child);
  }
  EXPECT_EQ(table_->lock(second_, err), Status::Ok) << "other records stay free";

  // SIGKILL gives the child no chance to unlock or close anything, so the release has to follow
  // from its death alone. waitpid() makes sure it has ended before the retries begin.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  // A database server frees the lock once it notices the client is gone.
  Status st = Status::Failed;
  // Up to 100 tries with 50 ms between them, about 5 seconds in all.
  for (int tries = 0; tries < 100 && (st = table_->lock(first_, err)) != Status::Ok; ++tries) usleep(50000);
  EXPECT_EQ(st, Status::Ok) << describe(err);
  ASSERT_EQ(table_->unlock(first_, err), Status::Ok);
  ASSERT_EQ(db().recordLocks(locks, err), Status::Ok);
  // The second record has been locked by this table since before the child was killed, so one
  // entry must remain.
  ASSERT_EQ(locks.size(), 1u) << "a freed lock is listed no more";
  EXPECT_EQ(locks[0].key, "ID=2") << "the other record's lock is still held";
}

// Both connections live in this process, so a conflict must be noticed between connections too,
// not just between processes.
TEST_P(Locks, ConnectionsConflictAndUnlockOrCloseFrees) {
  auto other = connectAgain();
  std::unique_ptr<engine::Table> theirs;
  engine::Error err;
  ASSERT_EQ(other->openTable("L", true, {}, theirs, err), Status::Ok);

  ASSERT_EQ(table_->lock(first_, err), Status::Ok);
  EXPECT_EQ(table_->lock(first_, err), Status::Ok) << "the holder may lock again";
  EXPECT_EQ(theirs->lock(first_, err), Status::Failed);
  EXPECT_EQ(err.code, engine::code::kRecordLocked);
  ASSERT_GE(err.texts.size(), 2u);
  EXPECT_TRUE(std::regex_match(err.texts[1], std::regex(holderPattern(postgres())))) << describe(err);

  // The row was locked twice, yet one unlock must free it: locks are not counted, as the list
  // below shows by naming only ID=2.
  ASSERT_EQ(table_->unlock(first_, err), Status::Ok);
  EXPECT_EQ(theirs->lock(second_, err), Status::Ok);
  std::vector<engine::RecordLock> locks;
  ASSERT_EQ(db().recordLocks(locks, err), Status::Ok);
  ASSERT_EQ(locks.size(), 1u) << "only the lock still held";
  EXPECT_EQ(locks[0].key, "ID=2");
  ASSERT_EQ(theirs->unlock(second_, err), Status::Ok);
  ASSERT_EQ(theirs->lock(first_, err), Status::Ok);
  theirs.reset();  // closing the table releases its locks
  EXPECT_EQ(table_->lock(first_, err), Status::Ok) << describe(err);
}

// Runs the suite's tests once for each driver, including the one defined further down, since
// GoogleTest expands them when it is initialised.
INSTANTIATE_TEST_SUITE_P(Drivers, Locks, ::testing::ValuesIn(testsupport::driversUnderTest()));

}  // namespace

namespace {

TEST_P(Locks, ShutdownReleasesLocksAndLeavesObjectsHarmless) {
  engine::Error err;
  ASSERT_EQ(table_->lock(first_, err), Status::Ok);
  // The table and connection objects outlive the shutdown. A later call on them must come back as
  // an ordinary error, and the lock must be gone although the table was never closed.
  engine_->shutdown();
  engine::Row row;
  EXPECT_EQ(table_->first(row, err), Status::Failed);
  EXPECT_EQ(err.code, engine::code::kInternal);

  // A second engine taking the same row's lock proves the release, as it would be refused while
  // the first still held it.
  std::unique_ptr<engine::Engine> other = engine::startEngine(options(), err);
  ASSERT_NE(other, nullptr);
  std::unique_ptr<engine::Connection> conn;
  std::unique_ptr<engine::Table> t;
  ASSERT_EQ(other->connect("TEST", credentials(), conn, err), Status::Ok);
  ASSERT_EQ(conn->openTable("L", true, {}, t, err), Status::Ok);
  EXPECT_EQ(t->lock(first_, err), Status::Ok) << describe(err);
  // The table goes before its connection, and both before the engine that made them.
  t.reset();
  conn.reset();
}

}  // namespace
