// The lock file beside a SQLite database, used directly: a record lock held
// by another connection or process is refused and comes free when its holder
// lets go, closes or ends; the in-use mark and a restore's exclusive use keep
// each other out.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <climits>
#include <cstring>
#include <regex>

#include "TempAlias.h"
#include "sqlite/RecordLocks.h"

namespace {

using engine::Status;
using engine::sqlite::ExclusiveUse;
using engine::sqlite::LockFile;
using engine::sqlite::lockOffset;

class RecordLocks : public ::testing::Test {
 protected:
  testsupport::TempFolder folder_{"events-locks"};
  // Two connections to the same database, each with its own lock file handle.
  LockFile first_{folder_.file("events.db.lck"), folder_.file("events.db")};
  LockFile second_{folder_.file("events.db.lck"), folder_.file("events.db")};
  const std::uint64_t row_ = lockOffset("TRESZTVEVO", "7");

  // The line a holder in this process gets: this user and host, a time.
  static std::regex holderLine() {
    char host[HOST_NAME_MAX + 1] = {};
    gethostname(host, sizeof host - 1);
    const passwd* me = getpwuid(geteuid());
    return std::regex("Held by " + std::string(me ? me->pw_name : "") + " \\(" + host +
                      "\\) since [0-9]{2}:[0-9]{2}\\.");
  }
  // kRecordLocked naming the table, or another outcome described; the
  // line naming the holder (this process) shows as "<holder>".
  static std::string refusal(LockFile& file, std::uint64_t offset) {
    engine::Error err;
    if (file.lock(offset, "TRESZTVEVO", "RAZON=7", err) == Status::Ok) return "locked";
    std::string out = err.code == engine::code::kRecordLocked ? "refused" : "code " + std::to_string(err.code);
    for (const auto& text : err.texts) out += " | " + (std::regex_match(text, holderLine()) ? "<holder>" : text);
    return out;
  }
  static bool take(LockFile& file, std::uint64_t offset) { return refusal(file, offset) == "locked"; }
};

TEST_F(RecordLocks, ARecordHeldByAnotherConnectionIsRefusedUntilItsLastUseEnds) {
  ASSERT_TRUE(take(first_, row_));
  ASSERT_TRUE(take(first_, row_));  // a second use by the same holder
  EXPECT_EQ(refusal(second_, row_), "refused | Record locked by another user. | <holder> | Table: TRESZTVEVO");
  EXPECT_TRUE(take(second_, lockOffset("TRESZTVEVO", "8"))) << "another record is free";

  first_.unlock(row_);
  EXPECT_EQ(refusal(second_, row_), "refused | Record locked by another user. | <holder> | Table: TRESZTVEVO")
      << "one use is left";
  first_.unlock(row_);
  EXPECT_TRUE(take(second_, row_));
  EXPECT_EQ(refusal(first_, row_), "refused | Record locked by another user. | <holder> | Table: TRESZTVEVO");
}

TEST_F(RecordLocks, ClosingReleasesEveryLockItHeld) {
  const std::uint64_t other = lockOffset("TELOADAS", "7");
  ASSERT_TRUE(take(first_, row_));
  ASSERT_TRUE(take(first_, other));
  first_.close();
  EXPECT_TRUE(take(second_, row_));
  EXPECT_TRUE(take(second_, other));
}

TEST_F(RecordLocks, ALockOfAnotherProcessIsRefusedAndFreedWhenItEnds) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(ready[0]);
    LockFile own(folder_.file("events.db.lck"), folder_.file("events.db"));
    engine::Error err;
    const char ok = own.lock(row_, "TRESZTVEVO", "RAZON=7", err) == Status::Ok ? 1 : 0;
    if (write(ready[1], &ok, 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  close(ready[1]);
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  close(ready[0]);
  ASSERT_EQ(ok, 1) << "the other process could not lock";

  EXPECT_EQ(refusal(first_, row_), "refused | Record locked by another user. | <holder> | Table: TRESZTVEVO");
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(take(first_, row_)) << "the system drops the lock of an ended process";
}

TEST_F(RecordLocks, TheInUseMarkAndARestoreKeepEachOtherOut) {
  const std::string lockPath = folder_.file("events.db.lck"), database = folder_.file("events.db");
  engine::Error err;
  ASSERT_EQ(first_.markInUse(err), Status::Ok);
  ASSERT_EQ(second_.markInUse(err), Status::Ok) << "connections share the mark";
  {
    ExclusiveUse restore(lockPath, database);
    EXPECT_FALSE(restore.held());
    EXPECT_EQ(restore.error(), "A program has the database open.");
  }
  first_.close();
  second_.close();
  ExclusiveUse restore(lockPath, database);
  ASSERT_TRUE(restore.held()) << restore.error();
  engine::Error refused;
  EXPECT_EQ(first_.markInUse(refused), Status::Failed);
  EXPECT_EQ(refused.code, engine::code::kConnectFailed);
  ASSERT_FALSE(refused.texts.empty());
  EXPECT_EQ(refused.texts[0], "The database is being restored from a backup; try again when that is done.");
}

// The lock file may be written by anyone who may write the database: what
// a holder wrote is shown printable, a slot nobody holds counts for nothing,
// and a huge file costs no more to read than a small one.
TEST_F(RecordLocks, WhatOthersWroteIntoTheFileIsShownWithCare) {
  const std::string path = folder_.file("events.db.lck");
  ASSERT_TRUE(take(first_, row_));
  const int fd = ::open(path.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  // The holder's user, overwritten with terminal escapes, a line break and
  // a right-to-left override.
  const char evil[] = "\x1b[31mevil\nline\xe2\x80\xae\xff";
  ASSERT_EQ(pwrite(fd, evil, sizeof evil, 28), static_cast<ssize_t>(sizeof evil));
  // A slot that claims a record but whose holder is gone (no lock on it).
  unsigned char stale[256] = {'E', 'V', 'L', '1'};
  const std::uint64_t other = lockOffset("TRESZTVEVO", "8");
  std::memcpy(stale + 4, &other, sizeof other);
  std::memcpy(stale + 28, "mallory", 7);
  ASSERT_EQ(pwrite(fd, stale, sizeof stale, 5 * 256), 256);
  ASSERT_EQ(ftruncate(fd, off_t{1} << 40), 0);
  ::close(fd);

  engine::Error err;
  ASSERT_EQ(second_.lock(row_, "TRESZTVEVO", "RAZON=7", err), Status::Failed);
  ASSERT_GE(err.texts.size(), 2u);
  EXPECT_EQ(err.texts[1].rfind("Held by ?[31mevil?line?? (", 0), 0u) << err.texts[1];

  std::vector<engine::RecordLock> locks;
  ASSERT_EQ(engine::sqlite::listRecordLocks(path, locks, err), Status::Ok);
  ASSERT_EQ(locks.size(), 1u) << "the stale slot is not listed";
  EXPECT_EQ(locks[0].user, "?[31mevil?line??");
  EXPECT_EQ(locks[0].key, "RAZON=7");
  EXPECT_EQ(locks[0].pid, getpid());
  EXPECT_TRUE(take(second_, other)) << "the stale slot locks nothing";
  ASSERT_EQ(engine::sqlite::listRecordLocks(path, locks, err), Status::Ok);
  EXPECT_EQ(locks.size(), 2u);

  first_.unlock(row_);
  second_.unlock(other);
  ASSERT_EQ(engine::sqlite::listRecordLocks(path, locks, err), Status::Ok);
  EXPECT_TRUE(locks.empty()) << "a lock given back is listed no more";
}

// The byte of a record is the same in every process and build (running
// versions must agree on it), whatever the case of the table name; the
// separator keeps ("AB", "C") apart from ("A", "BC").
TEST(RecordLockOffset, IsAStableHashOfTableAndRow) {
  // FNV-1a 64 of "T", 0xff, "1", 0xff, modulo 2^62, worked out separately.
  EXPECT_EQ(lockOffset("T", "1"), 0x37C972FDFAE11080ull);
  EXPECT_EQ(lockOffset("tresztvevo", "12"), lockOffset("TRESZTVEVO", "12"));
  EXPECT_NE(lockOffset("AB", "C"), lockOffset("A", "BC"));
  EXPECT_NE(lockOffset("TRESZTVEVO", "12"), lockOffset("TRESZTVEVO", "21"));
}

}  // namespace
