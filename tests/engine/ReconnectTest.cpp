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
#include <thread>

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
  // The server ended the idle session: nothing was sent on it, so the Post
  // opens a new one, takes the record lock again and stores.
  edit();
  cut();
  engine::Error err;
  EXPECT_EQ(post("first", err), 0u) << describe(err);
  EXPECT_EQ(storedNames(), std::vector<std::string>{"first"});
  ASSERT_EQ(table_->unlock(row_, err), Status::Ok) << describe(err);

  edit();
  OtherUser other(config_->options(), credentials());
  ASSERT_EQ(other.ask('R'), 'o');
  cut();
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

// After the server ended the idle session, every request goes on in a new
// session without a word: nothing of it was sent on the old one.
TEST_P(ConnectionCut, ReadsAndWritesGoOnInANewSession) {
  auto conn = connectAgain();
  ASSERT_TRUE(conn);
  engine::Error orderErr;
  ASSERT_EQ(table_->setOrder(0, orderErr), Status::Ok) << describe(orderErr);  // the primary key, for the seeks
  engine::Row second;                                                          // found before the cut, deleted after it
  const struct {
    const char* what;
    std::function<Status(engine::Error&)> request;
  } requests[] = {
      {"first",
       [&](engine::Error& err) {
         engine::Row r;
         return table_->first(r, err);
       }},
      {"seek",
       [&](engine::Error& err) {
         engine::Row r;
         return table_->seekKey({V::integer(1)}, r, err);
       }},
      {"reread",
       [&](engine::Error& err) {
         engine::Row r;
         return table_->reread(row_, r, err);
       }},
      {"next",
       [&](engine::Error& err) {
         engine::Row r;
         return table_->next(row_, r, err) == Status::NoRecord ? Status::Ok : Status::Failed;
       }},
      {"table names",
       [&](engine::Error& err) {
         std::vector<std::string> names;
         return conn->tableNames(names, err);
       }},
      {"insert",
       [&](engine::Error& err) {
         engine::Row r;
         return table_->insert({V::integer(2), V::text("x")}, r, err);
       }},
      {"delete", [&](engine::Error& err) { return table_->remove(second, err); }},
      {"lock", [&](engine::Error& err) { return table_->lock(row_, err); }},
  };
  for (const auto& r : requests) {
    SCOPED_TRACE(r.what);
    engine::Error seekErr;
    if (std::string(r.what) == "delete") {
      ASSERT_EQ(table_->seekKey({V::integer(2)}, second, seekErr), Status::Ok) << describe(seekErr);
    }
    cut();
    engine::Error err;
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
  for (int id : {3, 4}) {
    EXPECT_EQ(table_->insert({V::integer(id), V::text("more")}, written, err), Status::Failed);
    EXPECT_NE(err.texts.at(0).find("lost during a transaction"), std::string::npos) << describe(err);
  }
  EXPECT_EQ(db().commit(err), Status::Failed) << "the changes cannot be committed";
  ASSERT_EQ(table_->insert({V::integer(5), V::text("five")}, written, err), Status::Ok) << describe(err);
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"mine", "five"}));
}

// The server ended the session and has no slot for a new one: the first
// message gives the server's reason, and the request after that goes on.
TEST_P(ConnectionCut, AFullServerGivesItsReasonAtOnce) {
  std::string error;
  ASSERT_TRUE(PgServer::fromEnvironment().adminExec("ALTER DATABASE " + databaseFile() + " CONNECTION LIMIT 1", error))
      << error;
  cut();
  PGconn* slot = PgServer::fromEnvironment().connectAsUser(databaseFile());
  ASSERT_EQ(PQstatus(slot), CONNECTION_OK) << PQerrorMessage(slot);
  engine::Error err;
  engine::Row r;
  EXPECT_EQ(table_->reread(row_, r, err), Status::Failed);
  EXPECT_NE(describe(err).find("too many connections"), std::string::npos) << describe(err);
  EXPECT_EQ(describe(err).find("network"), std::string::npos) << "the server gave its reason: " << describe(err);
  PQfinish(slot);
  err = {};
  EXPECT_EQ(table_->reread(row_, r, err), Status::Ok) << describe(err);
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
  engine::Row again;
  EXPECT_EQ(table_->reread(row_, again, err), Status::Ok) << "a read goes on in a new session: " << describe(err);
  ASSERT_EQ(other.ask('L'), 'o') << "the other user's edit re-reads first, in a new session";
  EXPECT_EQ(post("typed", err), engine::code::kRecordLocked) << "the other user holds the lock now";
  ASSERT_EQ(other.ask('C'), 'o');
  EXPECT_EQ(post("typed", err), 0u) << describe(err);
  EXPECT_EQ(storedNames(), std::vector<std::string>{"typed"});
  EXPECT_EQ(other.ask('L'), 'l');

  // A Post after the next restart: the lock is taken again, and it stores.
  ASSERT_TRUE(server_->restart()) << server_->error();
  EXPECT_EQ(post("again", err), 0u) << describe(err);
  EXPECT_EQ(storedNames(), std::vector<std::string>{"again"});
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
    engine_->setActivityHook(
        [this] { return ++ticks_ > giveUpAfter_ ? engine::WaitAnswer::GiveUp : engine::WaitAnswer::KeepWaiting; });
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

// A write whose statement ran but whose commit did not: the server refused it
// at the end of the transaction (a deferred check, a full disk) or ended the
// session while committing (a crash, a kill, an immediate stop). A deferred
// trigger on table "L" stands for the commit: it refuses, or it waits for a
// lock the test holds, so that the session can be ended right there. The
// write is never reported as done, the message says whether it may have been
// saved, and the same write succeeds once the server is back.
constexpr int kCommitGate = 31031;  // the advisory lock the deferred trigger waits for

class CommitFails : public ServerGoesAway {
 protected:
  void SetUp() override {
    ServerGoesAway::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    owner_ = PgServer::fromEnvironment().connectAsUser(databaseFile());
    ASSERT_EQ(PQstatus(owner_), CONNECTION_OK) << PQerrorMessage(owner_);
    exec("CREATE TABLE commit_mode (mode text)");
    exec("INSERT INTO commit_mode VALUES ('pass')");
    exec(
        "CREATE FUNCTION at_commit() RETURNS trigger LANGUAGE plpgsql AS $$ "
        "DECLARE m text; BEGIN SELECT mode INTO m FROM commit_mode; "
        "IF m = 'refuse' THEN RAISE EXCEPTION 'refused at commit' USING ERRCODE = 'check_violation'; END IF; "
        "IF m = 'wait' THEN PERFORM pg_advisory_xact_lock(" +
        std::to_string(kCommitGate) +
        "); END IF; "
        "RETURN NULL; END $$");
    exec(
        "CREATE CONSTRAINT TRIGGER at_commit AFTER INSERT OR UPDATE OR DELETE ON \"L\" "
        "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION at_commit()");
    // The same wait inside the statement, before the row is changed.
    exec(
        "CREATE FUNCTION in_statement() RETURNS trigger LANGUAGE plpgsql AS $$ "
        "BEGIN IF (SELECT mode FROM commit_mode) = 'hold' THEN PERFORM pg_advisory_xact_lock(" +
        std::to_string(kCommitGate) + "); END IF; RETURN NEW; END $$");
    exec("CREATE TRIGGER in_statement BEFORE UPDATE ON \"L\" FOR EACH ROW EXECUTE FUNCTION in_statement()");
  }
  void TearDown() override {
    PQfinish(owner_);
    ServerGoesAway::TearDown();
  }
  void exec(const std::string& sql) {
    std::string error;
    ASSERT_TRUE(pgtest::pgExec(owner_, sql, error)) << sql << ": " << error;
  }
  void mode(const char* m) { exec(std::string("UPDATE commit_mode SET mode = '") + m + "'"); }
  // Holds the gate while `write` runs and, once the write's session waits for
  // it at commit, ends that session with `end` (a statement run by the
  // server's superuser, $1 the session's process id).
  std::uint32_t endWhileCommitting(const std::string& end, const std::function<std::uint32_t()>& write,
                                   const char* where = "wait") {
    exec("SELECT pg_advisory_lock(" + std::to_string(kCommitGate) + ")");
    mode(where);
    std::thread killer([&] {
      const PgServer server = PgServer::fromEnvironment();
      const std::string waiting = "SELECT pid FROM pg_locks WHERE locktype = 'advisory' AND NOT granted AND objid = " +
                                  std::to_string(kCommitGate);
      for (int i = 0; i < 400; ++i) {
        PGconn* admin = pgtest::pgConnect(
            {{"host", server.adminSocket}, {"port", server.port}, {"user", "postgres"}, {"dbname", "postgres"}});
        PGresult* r = PQexec(admin, waiting.c_str());
        const std::string pid = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) ? PQgetvalue(r, 0, 0) : "";
        PQclear(r);
        if (!pid.empty()) {
          std::string sql = end, error;
          sql.replace(sql.find("$1"), 2, pid);
          pgtest::pgExec(admin, sql, error);
          PQfinish(admin);
          return;
        }
        PQfinish(admin);
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
      }
    });
    const std::uint32_t code = write();
    killer.join();
    std::string ignored;
    pgtest::pgExec(owner_, "SELECT pg_advisory_unlock_all()", ignored);
    mode("pass");
    return code;
  }

  PGconn* owner_ = nullptr;  // the test's own session on the database, as its owner
};

TEST_P(CommitFails, ARefusalAtCommitFailsTheWriteAndKeepsNothing) {
  mode("refuse");
  edit();
  engine::Error err;
  EXPECT_EQ(post("typed", err), engine::code::kConstraint) << describe(err);
  EXPECT_NE(describe(err).find("refused at commit"), std::string::npos) << describe(err);
  engine::Row inserted;
  EXPECT_EQ(table_->insert({V::integer(2), V::text("two")}, inserted, err), Status::Failed);
  EXPECT_NE(describe(err).find("refused at commit"), std::string::npos) << describe(err);
  EXPECT_EQ(table_->remove(row_, err), Status::Failed);
  EXPECT_EQ(storedNames(), std::vector<std::string>{"mine"});

  mode("pass");
  EXPECT_EQ(post("typed", err), 0u) << describe(err);
  EXPECT_EQ(storedNames(), std::vector<std::string>{"typed"});
}

// The session ended while committing: the outcome is unknown (a commit that
// failed on its way to the disk may still be found after recovery), and
// writing again finds out.
TEST_P(CommitFails, ASessionEndedWhileCommittingLeavesTheOutcomeUnknownAndTheSameWriteThenStores) {
  edit();
  engine::Error err;
  const std::uint32_t code = endWhileCommitting("SELECT pg_terminate_backend($1)", [&] { return post("typed", err); });
  EXPECT_EQ(code, engine::code::kOutcomeUnknown) << describe(err);
  EXPECT_NE(err.texts.at(0).find("not known whether the change was saved"), std::string::npos) << describe(err);
  // The server's goodbye does not always arrive before the end of the
  // socket; when it does, it is the reason given, and the network is not
  // blamed.
  if (describe(err).find("Server: ") != std::string::npos) {
    EXPECT_EQ(err.texts.at(1), "Server: terminating connection due to administrator command") << describe(err);
    EXPECT_EQ(describe(err).find("network"), std::string::npos) << "the server gave its reason: " << describe(err);
  }
  EXPECT_EQ(storedNames(), std::vector<std::string>{"mine"});

  // Ended inside the statement: once the server's word has come, the change
  // is known not to be saved (without it, only the socket's end, it is not
  // known).
  const std::uint32_t inside =
      endWhileCommitting("SELECT pg_terminate_backend($1)", [&] { return post("typed", err); }, "hold");
  if (inside == engine::code::kConnectionLost) {
    EXPECT_NE(describe(err).find("The change was not saved"), std::string::npos) << describe(err);
    EXPECT_EQ(describe(err).find("network"), std::string::npos) << describe(err);
  } else {
    EXPECT_EQ(inside, engine::code::kOutcomeUnknown) << describe(err);
  }
  EXPECT_EQ(storedNames(), std::vector<std::string>{"mine"});

  EXPECT_EQ(post("typed", err), 0u) << describe(err);
  EXPECT_EQ(storedNames(), std::vector<std::string>{"typed"});

  // An insert and a delete the same way.
  engine::Row inserted;
  EXPECT_EQ(
      endWhileCommitting(
          "SELECT pg_terminate_backend($1)",
          [&] { return table_->insert({V::integer(2), V::text("two")}, inserted, err) == Status::Ok ? 0u : err.code; }),
      engine::code::kOutcomeUnknown)
      << describe(err);
  EXPECT_EQ(table_->insert({V::integer(2), V::text("two")}, inserted, err), Status::Ok) << describe(err);
  EXPECT_EQ(endWhileCommitting("SELECT pg_terminate_backend($1)",
                               [&] { return table_->remove(inserted, err) == Status::Ok ? 0u : err.code; }),
            engine::code::kOutcomeUnknown)
      << describe(err);
  EXPECT_EQ(table_->remove(inserted, err), Status::Ok) << describe(err);
  EXPECT_EQ(storedNames(), std::vector<std::string>{"typed"});
}

INSTANTIATE_TEST_SUITE_P(PostgreSQL, CommitFails, ::testing::Values("postgresql"));

}  // namespace
