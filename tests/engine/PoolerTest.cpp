// The program behind pgbouncer, which the test starts in front of the test
// server. In session mode every session setting is in force although none
// goes in the start-up packet (a stock pgbouncer refuses `options` there):
// a date reads in ISO form where the database's DateStyle is German, and a
// record lock holds against a user connected directly. In transaction mode
// a session whose server session changes under it (another user's, a reset
// one) is refused with a message that names the pooler and asks for session
// mode, whether or not the pooler keeps prepared statements apart.
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "EngineFixture.h"

using namespace enginetest;
using V = engine::Value;

namespace {

// The transaction-mode pools to try: plain, and where pgbouncer can keep
// each client's prepared statements (so that no statement clashes), with
// that on as well.
std::vector<std::string> transactionPools() {
  const std::string version = pgtest::pgbouncerVersion();
  if (version.empty()) return {};
  if (!pgtest::pgbouncerKeepsPreparedStatements(version)) return {"transaction"};
  return {"transaction", "transaction-prepared"};
}

class Pooler : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    create({"P", {field("ID", engine::FieldType::Int32), field("SZUL", engine::FieldType::Date)}, {"ID"}});
    auto table = open("P");
    insert(*table, {V::integer(1), V::text("1975-03-14")});
    std::string error;
    ASSERT_TRUE(PgServer::fromEnvironment().adminExec(
        "ALTER DATABASE " + databaseFile() + " SET DateStyle = 'German, DMY'", error))
        << error;
  }
  // Another copy of the program, through `bouncer`.
  struct User {
    std::unique_ptr<testsupport::ScopedAlias> alias;
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<engine::Connection> conn;
    std::unique_ptr<engine::Table> table;
  };
  // Connects `user` and reads the first row of P; the status of the first
  // step that failed.
  Status readThrough(const pgtest::Bouncer& bouncer, User& user, engine::Row& row, engine::Error& err) {
    user.alias = std::make_unique<testsupport::ScopedAlias>("events-pooler");
    user.alias->addAlias("POOLED", bouncer.aliasParams(PgServer::fromEnvironment(), databaseFile()));
    user.engine = engine::startEngine(user.alias->options(), err);
    if (!user.engine) return Status::Failed;
    if (Status st = user.engine->connect("POOLED", credentials(), user.conn, err); st != Status::Ok) return st;
    if (Status st = user.conn->openTable("P", true, {}, user.table, err); st != Status::Ok) return st;
    return user.table->first(row, err);
  }
  // Runs `body` behind a pgbouncer of each transaction-mode pool there is.
  void eachTransactionPool(const std::function<void(const std::string&, const pgtest::Bouncer&)>& body) {
    const std::vector<std::string> pools = transactionPools();
    if (pools.empty()) {
      SKIP_OR_FAIL_IN_CI("no pgbouncer whose version can be read");
    }
    for (const std::string& pool : pools) {
      SCOPED_TRACE(pool);
      pgtest::Bouncer bouncer(pool);
      ASSERT_TRUE(bouncer.running()) << bouncer.error();
      body(pool, bouncer);
    }
  }
};

TEST_P(Pooler, SessionModeKeepsEverySettingAndTheRecordLocks) {
  pgtest::Bouncer bouncer("session");
  ASSERT_TRUE(bouncer.running()) << bouncer.error();
  User user;
  engine::Error err;
  engine::Row row;
  ASSERT_EQ(readThrough(bouncer, user, row, err), Status::Ok) << describe(err);
  EXPECT_EQ(row.values.at(1), V::text("1975-03-14")) << "the session's DateStyle is the engine's";

  // Change notices are heard through the pooler: the LISTEN rides along
  // with the next request (the lock), after the session check.
  engine::ChangeWatch watch;
  ASSERT_EQ(user.conn->watchChanges(watch, err), Status::Ok) << describe(err);
  ASSERT_EQ(user.table->lock(row, err), Status::Ok) << describe(err);
  auto direct = open("P");
  insert(*direct, {V::integer(2), V::text("1980-01-01")});
  engine::Changes changes;
  for (int tries = 0; tries < 40 && changes.rows.empty() && !changes.everything; ++tries) {
    ASSERT_EQ(user.conn->takeChanges(changes, watch, err), Status::Ok) << describe(err);
    if (changes.rows.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_EQ(changes.rows.size(), 1u) << "another user's insert is heard through the pooler";
  EXPECT_EQ(changes.rows[0].key, std::vector<V>{V::integer(2)});

  engine::Row same;
  ASSERT_EQ(direct->first(same, err), Status::Ok) << describe(err);
  EXPECT_EQ(direct->lock(same, err), Status::Failed);
  EXPECT_EQ(err.code, engine::code::kRecordLocked) << describe(err);
  engine::Row written;
  ASSERT_EQ(user.table->update(row, {V::integer(1), V::text("1975-03-15")}, written, err), Status::Ok) << describe(err);
  ASSERT_EQ(user.table->unlock(written, err), Status::Ok) << describe(err);
  EXPECT_EQ(direct->lock(same, err), Status::Ok) << describe(err);
  ASSERT_EQ(direct->reread(same, same, err), Status::Ok) << describe(err);
  EXPECT_EQ(same.values.at(1), V::text("1975-03-15"));
}

// The refusal names the pooler and asks for session mode; where no
// statement can clash, the session check is what refused.
void expectPoolerRefusal(const std::string& pool, const engine::Error& err) {
  const std::string message = describe(err);
  EXPECT_EQ(err.code, engine::code::kConnectFailed) << message;
  EXPECT_NE(message.find("connection pooler"), std::string::npos) << message;
  EXPECT_NE(message.find("session mode"), std::string::npos) << message;
  if (pool == "transaction-prepared") {
    EXPECT_EQ(message.find("Server:"), std::string::npos) << message;
  }
}

TEST_P(Pooler, TransactionModeIsRefusedNamingThePooler) {
  eachTransactionPool([&](const std::string& pool, const pgtest::Bouncer& bouncer) {
    // Several users on the pool's one server connection, each taking a
    // step after the others connected: a session's state (its prepared
    // statements, its record locks) does not stay with it.
    std::vector<User> users(3);
    int refused = 0;
    for (User& user : users) {
      engine::Error err;
      engine::Row row;
      if (readThrough(bouncer, user, row, err) == Status::Ok) continue;
      ++refused;
      expectPoolerRefusal(pool, err);
    }
    for (User& user : users) {
      engine::Error err;
      engine::Row row;
      if (!user.table || user.table->first(row, err) == Status::Ok) continue;
      ++refused;
      expectPoolerRefusal(pool, err);
    }
    EXPECT_GE(refused, 2) << "a pooler in transaction mode is not used as if it kept sessions";
  });
}

// The ways the pool's one server connection changes under a lone user: another
// program through the pool resets it, or the server ends it and the pooler
// opens a fresh one, which never heard of the user's session.
TEST_P(Pooler, AServerConnectionResetUnderTheProgramIsRefusedAtTheNextStep) {
  for (const bool ended : {false, true}) {
    SCOPED_TRACE(ended ? "server connection ended" : "DISCARD ALL through the pool");
    eachTransactionPool([&](const std::string& pool, const pgtest::Bouncer& bouncer) {
      // A lone user keeps the pool's one server connection: harmless while
      // that lasts.
      User user;
      engine::Error err;
      engine::Row row;
      ASSERT_EQ(readThrough(bouncer, user, row, err), Status::Ok) << describe(err);
      ASSERT_EQ(user.table->first(row, err), Status::Ok) << describe(err);
      EXPECT_EQ(row.values.at(1), V::text("1975-03-14"));
      const pgtest::PgServer server = PgServer::fromEnvironment();
      PGconn* other = pgtest::pgConnect({{"host", server.host},
                                         {"port", bouncer.aliasParams(server, databaseFile()).at("PORT")},
                                         {"user", server.user},
                                         {"password", server.password},
                                         {"dbname", databaseFile()}});
      std::string error;
      if (ended) {
        PGresult* r = PQexec(other, "SELECT pg_backend_pid()");
        const int pid = PQresultStatus(r) == PGRES_TUPLES_OK ? std::atoi(PQgetvalue(r, 0, 0)) : 0;
        PQclear(r);
        ASSERT_GT(pid, 0) << PQerrorMessage(other);
        PQfinish(other);
        ASSERT_TRUE(server.adminExec("SELECT pg_terminate_backend(" + std::to_string(pid) + ", 2000)", error)) << error;
      } else {
        ASSERT_TRUE(pgtest::pgExec(other, "DISCARD ALL", error)) << error;
        PQfinish(other);
      }
      EXPECT_EQ(user.table->first(row, err), Status::Failed) << "read on a reset session (DateStyle German)";
      expectPoolerRefusal(pool, err);
      EXPECT_EQ(user.table->first(row, err), Status::Failed) << "the session stays refused";
    });
  }
}

INSTANTIATE_TEST_SUITE_P(PostgreSQL, Pooler, ::testing::Values("postgresql"));

}  // namespace
