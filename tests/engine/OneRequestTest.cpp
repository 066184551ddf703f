// A post, an edit start and a lookup list's opening, each sent as one
// request on a server: what they answer and which locks they leave are
// those of the steps made one by one, seen by another user's process.
#include "EngineFixture.h"
#include "OtherUser.h"

using namespace enginetest;
using V = engine::Value;

namespace {

class OneRequest : public SharedRowTest {
 protected:
  // This user's edit start of the row, then a post of `name` under `id`.
  Status post(std::int64_t id, const std::string& name, engine::PostAnswer& answer, engine::Error& err) {
    return table_->post(&row_, {V::integer(id), V::text(name)}, true, answer, err);
  }
  void startEdit() {
    engine::Error err;
    ASSERT_EQ(table_->rereadAndLock(row_, row_, err), Status::Ok) << describe(err);
  }
};

TEST_P(OneRequest, APostWritesUnlocksAndReadsTheRecordAgain) {
  OtherUser other(config_->options(), credentials());
  startEdit();
  EXPECT_EQ(other.ask('L'), 'l');
  engine::Error err;
  engine::PostAnswer answer;
  ASSERT_EQ(post(1, "new", answer, err), Status::Ok) << describe(err);
  EXPECT_EQ(answer.written.values[1], V::text("new"));
  EXPECT_EQ(answer.unlocked, Status::Ok);
  ASSERT_EQ(answer.reread, Status::Ok) << describe(answer.rereadError);
  EXPECT_EQ(answer.again.values[1], V::text("new"));
  EXPECT_EQ(answer.again.id, answer.written.id);
  EXPECT_EQ(other.ask('L'), 'o') << "the post freed the lock";
  EXPECT_EQ(other.ask('C'), 'o');
  // The next edit start takes the lock on the server again.
  startEdit();
  EXPECT_EQ(other.ask('L'), 'l');
  ASSERT_EQ(table_->unlock(row_, err), Status::Ok);

  // An insert and its re-read, under a key of its own.
  ASSERT_EQ(table_->post(nullptr, {V::integer(7), V::text("hét")}, false, answer, err), Status::Ok) << describe(err);
  ASSERT_EQ(answer.reread, Status::Ok) << describe(answer.rereadError);
  EXPECT_EQ(answer.again.values, (std::vector<V>{V::integer(7), V::text("hét")}));
}

// The lock an edit start (or a lock alone) takes tells others since when it
// is held, and the post that frees it leaves nothing of it on the server.
TEST_P(OneRequest, AnEditStartsLockSaysSinceWhenAndItsPostFreesItWhole) {
  for (const bool editStart : {true, false}) {
    SCOPED_TRACE(editStart ? "edit start" : "lock");
    engine::Error err;
    if (editStart) startEdit();
    else ASSERT_EQ(table_->lock(row_, err), Status::Ok) << describe(err);
    std::vector<engine::RecordLock> locks;
    ASSERT_EQ(db().recordLocks(locks, err), Status::Ok) << describe(err);
    ASSERT_EQ(locks.size(), 1u);
    EXPECT_GT(locks[0].since, 0);
    engine::PostAnswer answer;
    ASSERT_EQ(post(1, editStart ? "new" : "newer", answer, err), Status::Ok) << describe(err);
    row_ = answer.again;
    ASSERT_EQ(db().recordLocks(locks, err), Status::Ok) << describe(err);
    EXPECT_TRUE(locks.empty());
    if (postgres()) {
      const auto rows = stored().Query(
          "SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' "
          "AND database = (SELECT oid FROM pg_database WHERE datname = current_database())");
      EXPECT_EQ(rows.at(0).at(0).value_or(""), "0") << "no lock of the record is left behind";
    }
  }
}

// A post that fails, or finds the record changed or gone, writes nothing
// and keeps the lock: the cursor stays in its edit with the typed values.
TEST_P(OneRequest, APostThatWritesNothingKeepsTheLock) {
  insert(*table_, {V::integer(2), V::text("two")});
  OtherUser other(config_->options(), credentials());
  struct Case {
    const char* what;
    std::function<void()> meanwhile;
    std::int64_t id;
    Status status;
    std::uint32_t code;
  };
  const std::vector<Case> cases = {
      {"a key another record holds", [] {}, 2, Status::Failed, engine::code::kKeyViolation},
      {"changed by another user", [&] { ASSERT_EQ(other.ask('W'), 'o'); }, 1, Status::Failed,
       engine::code::kRecordChanged},
      {"deleted by another user",
       [&] { directExec(postgres() ? "DELETE FROM \"L\" WHERE \"ID\" = 1" : "DELETE FROM L WHERE ID = 1"); }, 1,
       Status::NoRecord, engine::code::kNoRecord},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::Error err;
    ASSERT_EQ(table_->first(row_, err), Status::Ok) << describe(err);
    startEdit();
    c.meanwhile();
    engine::PostAnswer answer;
    EXPECT_EQ(post(c.id, "mine again", answer, err), c.status);
    EXPECT_EQ(err.code, c.code) << describe(err);
    EXPECT_EQ(other.ask('L'), c.status == Status::NoRecord ? 'f' : 'l') << "the lock is kept";
    ASSERT_EQ(table_->unlock(row_, err), Status::Ok);
  }
}

TEST_P(OneRequest, AnEditStartOfAGoneRecordTakesNoLockAndALockedOneIsRefused) {
  OtherUser other(config_->options(), credentials());
  ASSERT_EQ(other.ask('L'), 'o');
  engine::Error err;
  engine::Row read;
  EXPECT_EQ(table_->rereadAndLock(row_, read, err), Status::Failed);
  EXPECT_EQ(err.code, engine::code::kRecordLocked);
  ASSERT_EQ(other.ask('C'), 'o');

  directExec(postgres() ? "DELETE FROM \"L\"" : "DELETE FROM L");
  err.clear();
  EXPECT_EQ(table_->rereadAndLock(row_, read, err), Status::NoRecord);
  EXPECT_EQ(err.code, engine::code::kNoRecord);
  // Stored again under the same key: nobody holds its lock.
  insert(*table_, {V::integer(1), V::text("back")});
  EXPECT_EQ(other.ask('L'), 'o');
}

TEST_P(OneRequest, AListOpensAtItsKeyOrElseAtTheFirstRecordWithTheRowsAround) {
  for (int i = 2; i <= 6; ++i) insert(*table_, {V::integer(i), V::text("n" + std::to_string(i))});
  engine::Error err;
  ASSERT_EQ(table_->setOrder(0, err), Status::Ok);
  struct Case {
    std::vector<V> key;
    std::int64_t at;
    bool exact;
    std::size_t before, after;
  };
  for (const Case& c : std::vector<Case>{{{V::integer(4)}, 4, true, 2, 2},
                                         {{V::integer(9)}, 1, false, 0, 2},
                                         {{}, 1, false, 0, 2},
                                         {{V::integer(6)}, 6, true, 2, 0}}) {
    SCOPED_TRACE(c.at);
    engine::Row out;
    std::vector<engine::Row> before, after;
    bool exact = !c.exact;
    ASSERT_EQ(table_->locateAround(c.key, 2, out, exact, before, after, err), Status::Ok) << describe(err);
    EXPECT_EQ(out.values[0], V::integer(c.at));
    EXPECT_EQ(exact, c.exact);
    ASSERT_EQ(before.size(), c.before);
    ASSERT_EQ(after.size(), c.after);
    if (!before.empty()) {
      EXPECT_EQ(before[0].values[0], V::integer(c.at - 1)) << "nearest first";
    }
    if (!after.empty()) {
      EXPECT_EQ(after.back().values[0], V::integer(c.at + static_cast<std::int64_t>(c.after)));
    }
  }
  directExec(postgres() ? "DELETE FROM \"L\"" : "DELETE FROM L");
  engine::Row out;
  std::vector<engine::Row> before, after;
  bool exact = true;
  EXPECT_EQ(table_->locateAround({V::integer(1)}, 2, out, exact, before, after, err), Status::NoRecord);
  EXPECT_FALSE(exact);
}

INSTANTIATE_TEST_SUITE_P(Drivers, OneRequest, ::testing::ValuesIn(testsupport::driversUnderTest()));

}  // namespace
