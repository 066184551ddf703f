// Two programs on one database: a second, real process edits the same record
// on command, as another user's copy of the program would.
#include "EngineFixture.h"
#include "OtherUser.h"

using namespace enginetest;
using V = engine::Value;

namespace {

class TwoClients : public SharedRowTest {
 protected:
  // The status and error code of this user's Edit of the row.
  std::pair<Status, std::uint32_t> edit() {
    engine::Error err;
    Status st = table_->reread(row_, row_, err);
    if (st == Status::Ok) st = table_->lock(row_, err);
    return {st, err.code};
  }
};

TEST_P(TwoClients, LockedRecordIsRefusedUntilTheHolderPostsOrCancels) {
  OtherUser other(config_->options(), credentials());
  const auto locked = std::make_pair(Status::Failed, engine::code::kRecordLocked);
  const auto free = std::make_pair(Status::Ok, std::uint32_t{0});
  engine::Error err;

  ASSERT_EQ(other.ask('L'), 'o');
  EXPECT_EQ(edit(), locked);
  ASSERT_EQ(other.ask('C'), 'o');
  EXPECT_EQ(edit(), free) << "Cancel frees the lock";
  EXPECT_EQ(other.ask('L'), 'l') << "and now the other user meets ours";
  ASSERT_EQ(table_->unlock(row_, err), Status::Ok);

  ASSERT_EQ(other.ask('L'), 'o');
  EXPECT_EQ(edit(), locked);
  ASSERT_EQ(other.ask('P'), 'o');
  EXPECT_EQ(edit(), free) << "Post frees the lock";
  EXPECT_EQ(row_.values[1], V::text("other")) << "Edit reads the posted record";
}

TEST_P(TwoClients, NoUpdateIsLostWhenBothWrite) {
  OtherUser other(config_->options(), credentials());
  ASSERT_EQ(other.ask('R'), 'o');
  ASSERT_EQ(other.ask('W'), 'o');  // the other user writes first
  engine::Row written;
  engine::Error err;
  ASSERT_EQ(table_->update(row_, {V::integer(1), V::text("mine, later")}, written, err), Status::Failed)
      << "the other user's write would be lost";
  ASSERT_EQ(err.code, engine::code::kRecordChanged) << describe(err);
  ASSERT_FALSE(err.texts.empty());
  EXPECT_EQ(err.texts[0], "Record was changed by another user.");
  engine::Row stored;
  ASSERT_EQ(table_->reread(row_, stored, err), Status::Ok);
  EXPECT_EQ(stored.values[1], V::text("other"));

  // Having re-read the record, this user's write goes through, and the
  // other user's next blind write is refused in turn.
  ASSERT_EQ(table_->update(stored, {V::integer(1), V::text("mine, later")}, written, err), Status::Ok);
  EXPECT_EQ(other.ask('W'), 'f');
}

INSTANTIATE_TEST_SUITE_P(Drivers, TwoClients, ::testing::ValuesIn(testsupport::driversUnderTest()));

}  // namespace
