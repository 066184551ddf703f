// Two programs on one database: a second, real process edits the same record
// on command, as another user's copy of the program would.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "EngineFixture.h"

using namespace enginetest;
using engine::FieldType;
using engine::Status;
using V = engine::Value;

namespace {

// The other user: a child process that works on row ID 1 on command.
//   'L' Edit (re-read and lock)   'P' Post (write NEV = "other", unlock)
//   'C' Cancel (unlock)           'R' re-read   'W' write without a lock
// Each command is answered with 'o' (done), 'l' (record locked) or 'f'.
class OtherUser {
 public:
  OtherUser(const engine::Credentials* credentials) {
    int toChild[2], toParent[2];
    if (pipe(toChild) != 0 || pipe(toParent) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(toChild[1]);
      close(toParent[0]);
      serve(credentials, toChild[0], toParent[1]);
      _exit(0);
    }
    close(toChild[0]);
    close(toParent[1]);
    in_ = toParent[0];
    out_ = toChild[1];
  }
  ~OtherUser() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(in_);
    close(out_);
  }
  char ask(char command) {
    char answer = 0;
    if (write(out_, &command, 1) != 1 || read(in_, &answer, 1) != 1) return 0;
    return answer;
  }

 private:
  static void serve(const engine::Credentials* credentials, int in, int out) {
    engine::Error err;
    engine::Engine* e = engine::startEngine(err);
    std::unique_ptr<engine::Connection> c;
    std::unique_ptr<engine::Table> t;
    engine::Row row, written;
    bool ready = e && e->connect("TEST", credentials, c, err) == Status::Ok &&
                 c->openTable("L", true, {}, t, err) == Status::Ok && t->first(row, err) == Status::Ok;
    for (char command; read(in, &command, 1) == 1;) {
      Status st = Status::Failed;
      if (ready) {
        switch (command) {
          case 'L': st = t->reread(row, row, err) == Status::Ok ? t->lock(row, err) : Status::Failed; break;
          case 'P':
          case 'W':
            st = t->update(row, {row.values[0], V::text("other")}, written, err);
            if (st == Status::Ok) row = written;
            if (st == Status::Ok && command == 'P') st = t->unlock(row, err);
            break;
          case 'C': st = t->unlock(row, err); break;
          case 'R': st = t->reread(row, row, err); break;
        }
      }
      const char answer = st == Status::Ok ? 'o' : err.code == engine::code::kRecordLocked ? 'l' : 'f';
      if (write(out, &answer, 1) != 1) break;
    }
  }

  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
};

class TwoClients : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    if (IsSkipped()) return;
    create({"L", {field("ID", FieldType::Int32), field("NEV", FieldType::VarChar, 20)}, {"ID"}});
    table_ = open("L");
    row_ = insert(*table_, {V::integer(1), V::text("mine")});
  }

  // The status and error code of this user's Edit of the row.
  std::pair<Status, std::uint32_t> edit() {
    engine::Error err;
    Status st = table_->reread(row_, row_, err);
    if (st == Status::Ok) st = table_->lock(row_, err);
    return {st, err.code};
  }

  std::unique_ptr<engine::Table> table_;
  engine::Row row_;
};

TEST_P(TwoClients, LockedRecordIsRefusedUntilTheHolderPostsOrCancels) {
  OtherUser other(credentials());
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
  OtherUser other(credentials());
  ASSERT_EQ(other.ask('R'), 'o');
  ASSERT_EQ(other.ask('W'), 'o');  // the other user writes first
  engine::Row written;
  engine::Error err;
  EXPECT_EQ(table_->update(row_, {V::integer(1), V::text("mine, later")}, written, err), Status::Failed);
  EXPECT_EQ(err.code, engine::code::kRecordChanged) << describe(err);
  EXPECT_EQ(err.texts[0], "Record was changed by another user.");
  engine::Row stored;
  ASSERT_EQ(table_->reread(row_, stored, err), Status::Ok);
  EXPECT_EQ(stored.values[1], V::text("other"));

  // Having re-read the record, this user's write goes through, and the
  // other user's next blind write is refused in turn.
  ASSERT_EQ(table_->update(stored, {V::integer(1), V::text("mine, later")}, written, err), Status::Ok);
  EXPECT_EQ(other.ask('W'), 'f');
}

INSTANTIATE_TEST_SUITE_P(Drivers, TwoClients, ::testing::ValuesIn(driversUnderTest()));

}  // namespace
