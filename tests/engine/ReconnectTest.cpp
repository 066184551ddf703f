// A PostgreSQL server that goes away while a record is being edited: its
// session cut by the server, the whole server restarted, or the network
// falling silent. A request that only reads opens a new session at once and
// runs again; a write that meets the lost session fails with a clear message,
// and the next one opens a new session with the same login, takes the record
// lock again and writes with the usual changed-meanwhile check. A silent
// network ends a request within seconds.
#include "EngineFixture.h"
#include "OtherUser.h"
#include "SilentCut.h"

#include <chrono>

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
  OtherUser other(config_->options(), credentials());
  ASSERT_EQ(other.ask('R'), 'o');
  cut();

  engine::Error err;
  EXPECT_EQ(post("typed", err), engine::code::kConnectionLost);
  ASSERT_FALSE(err.texts.empty());
  EXPECT_EQ(err.texts[0], kLost) << describe(err);
  EXPECT_EQ(storedNames(), std::vector<std::string>{"mine"});

  // The other user's edit re-reads the record first, which opens a new
  // session at once, and takes the record whose lock went with ours.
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

// After a cut, a request that only reads goes on in a new session without a
// word; a write (or a lock) fails once, with a message that says what to do.
TEST_P(ConnectionCut, ReadsGoOnAtOnceAndWritesFailOnce) {
  auto conn = connectAgain();
  ASSERT_TRUE(conn);
  engine::Error orderErr;
  ASSERT_EQ(table_->setOrder(0, orderErr), Status::Ok) << describe(orderErr);  // the primary key, for the seeks
  engine::Row second;  // found before the cut, deleted after it
  const struct {
    const char* what;
    bool reads;
    std::function<Status(engine::Error&)> request;
  } requests[] = {
      {"first", true, [&](engine::Error& err) { engine::Row r; return table_->first(r, err); }},
      {"seek", true, [&](engine::Error& err) { engine::Row r; return table_->seekKey({V::integer(1)}, r, err); }},
      {"reread", true, [&](engine::Error& err) { engine::Row r; return table_->reread(row_, r, err); }},
      {"table names", true, [&](engine::Error& err) { std::vector<std::string> names; return conn->tableNames(names, err); }},
      {"insert", false, [&](engine::Error& err) { engine::Row r; return table_->insert({V::integer(2), V::text("x")}, r, err); }},
      {"delete", false, [&](engine::Error& err) { return table_->remove(second, err); }},
      {"lock", false, [&](engine::Error& err) { return table_->lock(row_, err); }},
  };
  for (const auto& r : requests) {
    SCOPED_TRACE(r.what);
    engine::Error seekErr;
    if (std::string(r.what) == "delete") {
      ASSERT_EQ(table_->seekKey({V::integer(2)}, second, seekErr), Status::Ok) << describe(seekErr);
    }
    cut();
    engine::Error err;
    if (!r.reads) {
      ASSERT_EQ(r.request(err), Status::Failed);
      EXPECT_EQ(err.code, engine::code::kConnectionLost) << describe(err);
      EXPECT_EQ(err.texts.at(0), kLost);
      for (const std::string& line : err.texts)
        EXPECT_EQ(line.find("socket"), std::string::npos) << "libpq's own lines stay out: " << describe(err);
      err = {};
    }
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
  EXPECT_EQ(err.texts.at(0), kLost) << "a write in a transaction was not saved: its outcome is known";
  EXPECT_EQ(table_->insert({V::integer(4), V::text("four")}, written, err), Status::Failed);
  EXPECT_NE(err.texts.at(0).find("lost during a transaction"), std::string::npos) << describe(err);
  EXPECT_EQ(db().commit(err), Status::Failed) << "the changes cannot be committed";
  ASSERT_EQ(table_->insert({V::integer(5), V::text("five")}, written, err), Status::Ok) << describe(err);
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"mine", "five"}));
}

INSTANTIATE_TEST_SUITE_P(PostgreSQL, ConnectionCut, ::testing::Values("postgresql"));

// A healthy server that takes longer than the silence limit to answer
// (another session holds the table): its TCP side stays alive, so the
// request goes on until the answer comes; only a silent link ends a wait.
using BusyServer = ServerGoesAway;

TEST_P(BusyServer, ARequestWaitsForATableLockHeldLongerThanTheSilenceLimit) {
  const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(engine::EngineOptions{}.serverSilenceLimit);
  ASSERT_EQ(options().serverSilenceLimit, limit) << "the test's engine waits as the program's does";
  PGconn* holder = PgServer::fromEnvironment().connectAsUser(databaseFile());
  ASSERT_EQ(PQstatus(holder), CONNECTION_OK) << PQerrorMessage(holder);
  std::string error;
  ASSERT_TRUE(pgtest::pgExec(holder, "BEGIN; LOCK TABLE \"L\" IN ACCESS EXCLUSIVE MODE", error)) << error;
  // Held this much longer than the limit, then given back.
  const auto held = limit + std::chrono::seconds(3);
  const std::string sleep = "SELECT pg_sleep(" + std::to_string(held.count() / 1000.0) + "); COMMIT";
  ASSERT_EQ(PQsendQuery(holder, sleep.c_str()), 1) << PQerrorMessage(holder);
  auto ticks = std::make_shared<int>(0);  // the hook outlives this body
  engine_->setActivityHook([ticks] {
    ++*ticks;
    return engine::WaitAnswer::KeepWaiting;
  });

  engine::Error err;
  engine::Row r;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(table_->reread(row_, r, err), Status::Ok) << describe(err);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GT(waited, limit) << "the request waited for the lock";
  EXPECT_EQ(r.values, row_.values);
  EXPECT_GT(*ticks, 100) << "the caller was called all along";
  while (PGresult* done = PQgetResult(holder)) PQclear(done);
  PQfinish(holder);
}

INSTANTIATE_TEST_SUITE_P(PostgreSQL, BusyServer, ::testing::Values("postgresql"));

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
  OtherUser other(config_->options(), credentials());
  ASSERT_EQ(other.ask('R'), 'o');
  ASSERT_TRUE(server_->restart()) << server_->error();

  engine::Error err;
  EXPECT_EQ(post("typed", err), engine::code::kConnectionLost);
  EXPECT_EQ(err.texts.at(0), kLost) << describe(err);
  engine::Row again;
  EXPECT_EQ(table_->reread(row_, again, err), Status::Ok) << "a read goes on in a new session: " << describe(err);
  ASSERT_EQ(other.ask('L'), 'o') << "the other user's edit re-reads first, in a new session";
  EXPECT_EQ(post("typed", err), engine::code::kRecordLocked) << "the other user holds the lock now";
  ASSERT_EQ(other.ask('C'), 'o');
  EXPECT_EQ(post("typed", err), 0u) << describe(err);
  EXPECT_EQ(storedNames(), std::vector<std::string>{"typed"});
  EXPECT_EQ(other.ask('L'), 'l');
}

INSTANTIATE_TEST_SUITE_P(PostgreSQL, ServerRestart, ::testing::Values("postgresql"));

// The network between program and server falls silent: packets vanish,
// nothing closes. A server of this suite's own, whose port is cut.
class SilentNetwork : public ServerRestart {
 protected:
  void SetUp() override {
    SILENT_CUT_REQUIRED();
    ServerRestart::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    engine_->setActivityHook([this] { return ++ticks_ > giveUpAfter_ ? engine::WaitAnswer::GiveUp : engine::WaitAnswer::KeepWaiting; });
  }
  int port() const { return std::stoi(PgServer::fromEnvironment().port); }
  static double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  int ticks_ = 0;
  int giveUpAfter_ = 1 << 30;
};

// A read ends within 10 s with the lost connection, whatever TCP would wait;
// once the link is back, the typed name is stored at the next Post (the lock
// of the session given up is freed by the new one).
TEST_P(SilentNetwork, ARequestEndsWithinTenSecondsAndTheNextPostStores) {
  edit();
  pgtest::SilentCut cut(port());
  ASSERT_TRUE(cut.active()) << cut.error();
  engine::Error err;
  engine::Row r;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(table_->reread(row_, r, err), Status::Failed);
  const double waited = secondsSince(start);
  EXPECT_LT(waited, 10.0);
  EXPECT_GT(waited, 4.0) << "a quiet server gets some seconds";
  RecordProperty("seconds_from_silent_cut_to_failure", std::to_string(waited));
  EXPECT_EQ(err.code, engine::code::kConnectionLost) << describe(err);
  EXPECT_EQ(err.texts.at(0), kLost);
  EXPECT_NE(describe(err).find("did not answer"), std::string::npos) << describe(err);
  cut.restore();
  EXPECT_EQ(post("typed", err), 0u) << describe(err);
  EXPECT_EQ(storedNames(), std::vector<std::string>{"typed"});
}

// The write reached the server and was saved, but its answer was lost: the
// outcome is reported as unknown, and making the same change again finds it
// saved instead of refusing it as another user's change.
TEST_P(SilentNetwork, AWriteWhoseAnswerWasLostIsUnknownAndTheSameWriteThenSucceeds) {
  edit();
  pgtest::SilentCut cut(port(), pgtest::SilentCut::Direction::RepliesOnly);
  ASSERT_TRUE(cut.active()) << cut.error();
  engine::Error err;
  EXPECT_EQ(post("typed", err), engine::code::kOutcomeUnknown) << describe(err);
  EXPECT_NE(err.texts.at(0).find("not known whether the change was saved"), std::string::npos) << describe(err);
  cut.restore();
  EXPECT_EQ(storedNames(), std::vector<std::string>{"typed"}) << "the server did save it";
  EXPECT_EQ(post("typed", err), 0u) << describe(err);
  EXPECT_EQ(storedNames(), std::vector<std::string>{"typed"});
  EXPECT_EQ(post("again", err), 0u) << "the record is current again: " << describe(err);
  EXPECT_EQ(storedNames(), std::vector<std::string>{"again"});
}

// The same for a delete: the delete made again finds the record gone, which
// is what was asked, not "Record not found".
TEST_P(SilentNetwork, ADeleteWhoseAnswerWasLostIsUnknownAndTheSameDeleteThenSucceeds) {
  pgtest::SilentCut cut(port(), pgtest::SilentCut::Direction::RepliesOnly);
  ASSERT_TRUE(cut.active()) << cut.error();
  engine::Error err;
  EXPECT_EQ(table_->remove(row_, err), Status::Failed);
  EXPECT_EQ(err.code, engine::code::kOutcomeUnknown) << describe(err);
  cut.restore();
  EXPECT_EQ(storedNames(), std::vector<std::string>{}) << "the server did delete it";
  err = {};
  EXPECT_EQ(table_->remove(row_, err), Status::Ok) << describe(err);
  err = {};
  EXPECT_EQ(table_->remove(row_, err), Status::NoRecord) << "only the delete whose outcome was unknown";
  EXPECT_EQ(storedNames(), std::vector<std::string>{});
}

// Closing while the network is silent need not wait for an answer: the
// server ends a session it no longer hears from, and its locks with it.
TEST_P(SilentNetwork, ClosingDuringACutReturnsWithinTwoSeconds) {
  edit();  // a record lock to give back
  pgtest::SilentCut cut(port());
  ASSERT_TRUE(cut.active()) << cut.error();
  const auto start = std::chrono::steady_clock::now();
  table_.reset();
  conn_.reset();
  engine_->shutdown();
  EXPECT_LT(secondsSince(start), 2.0);
}

// The caller's hook gives the wait up (the window's Cancel): the request
// ends at once as if the connection were lost.
TEST_P(SilentNetwork, GivingUpTheWaitEndsTheRequestAtOnce) {
  edit();
  pgtest::SilentCut cut(port());
  ASSERT_TRUE(cut.active()) << cut.error();
  ticks_ = 0;
  giveUpAfter_ = 20;  // about half a second of waiting
  engine::Error err;
  engine::Row r;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(table_->reread(row_, r, err), Status::Failed);
  EXPECT_LT(secondsSince(start), 2.0);
  EXPECT_EQ(err.code, engine::code::kConnectionLost) << describe(err);
  EXPECT_NE(describe(err).find("cancelled"), std::string::npos) << describe(err);
}

INSTANTIATE_TEST_SUITE_P(PostgreSQL, SilentNetwork, ::testing::Values("postgresql"));

}  // namespace
