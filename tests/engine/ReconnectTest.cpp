// A PostgreSQL server that goes away while a record is being edited: its
// session cut by the server, or the whole server restarted. The request that
// meets the lost session fails with a clear message; the next ones open a new
// session with the same login, take the record lock again and write with the
// usual changed-meanwhile check.
#include "EngineFixture.h"
#include "OtherUser.h"

using namespace enginetest;
using V = engine::Value;

namespace {

const std::string kLost = "The connection to the database server was lost.";

class ServerGoesAway : public SharedRowTest {
 protected:
  // This user's Edit: re-read and lock.
  void edit() {
    engine::Error err;
    ASSERT_EQ(table_->reread(row_, row_, err), Status::Ok) << describe(err);
    ASSERT_EQ(table_->lock(row_, err), Status::Ok) << describe(err);
  }
  // This user's Post of NEV = `name`: the error code, 0 when it was written.
  std::uint32_t post(const std::string& name, engine::Error& err) {
    engine::Row written;
    err = {};
    if (table_->update(row_, {V::integer(1), V::text(name)}, written, err) != Status::Ok) return err.code;
    row_ = written;
    return 0;
  }
  std::vector<std::string> storedNames() { return directOrder("L", "NEV", "ID"); }

  // Ends every session on this test's database from the server's side.
  void cut() {
    std::string error;
    ASSERT_TRUE(PgServer::fromEnvironment().endSessions(databaseFile(), error)) << error;
  }
};

using ConnectionCut = ServerGoesAway;

TEST_P(ConnectionCut, PostRetakesTheLockAndChecksTheRecordInTheNewSession) {
  edit();
  OtherUser other(credentials());
  ASSERT_EQ(other.ask('R'), 'o');
  cut();

  engine::Error err;
  EXPECT_EQ(post("typed", err), engine::code::kIo);
  ASSERT_FALSE(err.texts.empty());
  EXPECT_EQ(err.texts[0], kLost) << describe(err);
  EXPECT_EQ(storedNames(), std::vector<std::string>{"mine"});

  // The other user meets its lost session once, then takes the record whose
  // lock went with ours.
  EXPECT_EQ(other.ask('L'), 'f');
  ASSERT_EQ(other.ask('L'), 'o');
  EXPECT_EQ(post("typed", err), engine::code::kRecordLocked) << describe(err);
  ASSERT_EQ(other.ask('P'), 'o');
  EXPECT_EQ(post("typed", err), engine::code::kRecordChanged) << describe(err);
  EXPECT_EQ(storedNames(), std::vector<std::string>{"other"});

  edit();  // the record as it is now
  EXPECT_EQ(post("typed", err), 0u) << describe(err);
  EXPECT_EQ(storedNames(), std::vector<std::string>{"typed"});
  EXPECT_EQ(other.ask('L'), 'l') << "the lock is held in the new session";
  ASSERT_EQ(table_->unlock(row_, err), Status::Ok) << describe(err);
  EXPECT_EQ(other.ask('L'), 'o');
}

// After a cut, only the first request fails, whatever it is.
TEST_P(ConnectionCut, EveryKindOfRequestRecoversAfterTheFirstFailure) {
  auto conn = connectAgain();
  ASSERT_TRUE(conn);
  engine::Error orderErr;
  ASSERT_EQ(table_->setOrder(0, orderErr), Status::Ok) << describe(orderErr);  // the primary key, for the seeks
  const struct {
    const char* what;
    std::function<Status(engine::Error&)> request;
  } requests[] = {
      {"first", [&](engine::Error& err) { engine::Row r; return table_->first(r, err); }},
      {"seek", [&](engine::Error& err) { engine::Row r; return table_->seekKey({V::integer(1)}, r, err); }},
      {"insert", [&](engine::Error& err) { engine::Row r; return table_->insert({V::integer(2), V::text("x")}, r, err); }},
      {"delete", [&](engine::Error& err) {
         engine::Row r;
         return table_->seekKey({V::integer(2)}, r, err) == Status::Ok ? table_->remove(r, err) : Status::Failed;
       }},
      {"lock", [&](engine::Error& err) { return table_->lock(row_, err); }},
      {"table names", [&](engine::Error& err) { std::vector<std::string> names; return conn->tableNames(names, err); }},
  };
  for (const auto& r : requests) {
    SCOPED_TRACE(r.what);
    cut();
    engine::Error err;
    ASSERT_EQ(r.request(err), Status::Failed);
    EXPECT_EQ(err.texts.at(0), kLost);
    err = {};
    EXPECT_EQ(r.request(err), Status::Ok) << describe(err);
  }
  EXPECT_EQ(storedNames(), std::vector<std::string>{"mine"});
}

// A transaction does not survive its session: what it wrote is gone, and
// nothing runs outside it until the caller ends it.
TEST_P(ConnectionCut, ATransactionLostWithItsSessionWritesNothing) {
  engine::Error err;
  engine::Row written;
  ASSERT_EQ(db().begin(err), Status::Ok) << describe(err);
  ASSERT_EQ(table_->insert({V::integer(2), V::text("two")}, written, err), Status::Ok) << describe(err);
  cut();
  EXPECT_EQ(table_->insert({V::integer(3), V::text("three")}, written, err), Status::Failed);
  EXPECT_EQ(err.texts.at(0), kLost);
  EXPECT_EQ(table_->insert({V::integer(4), V::text("four")}, written, err), Status::Failed);
  EXPECT_NE(err.texts.at(0).find("lost during a transaction"), std::string::npos) << describe(err);
  EXPECT_EQ(db().commit(err), Status::Failed) << "the changes cannot be committed";
  ASSERT_EQ(table_->insert({V::integer(5), V::text("five")}, written, err), Status::Ok) << describe(err);
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"mine", "five"}));
}

INSTANTIATE_TEST_SUITE_P(PostgreSQL, ConnectionCut, ::testing::Values("postgresql"));

// The whole server restarted: a server of this suite's own, so that the
// restart disturbs no other test.
class ServerRestart : public ServerGoesAway {
 protected:
  static void SetUpTestSuite() {
    if (PgServer::fromEnvironment().available()) server_ = new pgtest::OwnServer;
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    if (!server_) {
      PG_TEST_SERVER_MISSING();
    }
    ASSERT_TRUE(server_->running()) << server_->error();
    ServerGoesAway::SetUp();
  }
  static pgtest::OwnServer* server_;
};
pgtest::OwnServer* ServerRestart::server_ = nullptr;

TEST_P(ServerRestart, TwoUsersGoOnAfterARestartAndNoEditIsLost) {
  edit();
  OtherUser other(credentials());
  ASSERT_EQ(other.ask('R'), 'o');
  ASSERT_TRUE(server_->restart()) << server_->error();

  engine::Error err;
  EXPECT_EQ(post("typed", err), engine::code::kIo);
  EXPECT_EQ(err.texts.at(0), kLost) << describe(err);
  EXPECT_EQ(other.ask('L'), 'f');
  ASSERT_EQ(other.ask('L'), 'o');
  EXPECT_EQ(post("typed", err), engine::code::kRecordLocked) << "the other user holds the lock now";
  ASSERT_EQ(other.ask('C'), 'o');
  EXPECT_EQ(post("typed", err), 0u) << describe(err);
  EXPECT_EQ(storedNames(), std::vector<std::string>{"typed"});
  EXPECT_EQ(other.ask('L'), 'l');
}

INSTANTIATE_TEST_SUITE_P(PostgreSQL, ServerRestart, ::testing::Values("postgresql"));

}  // namespace
