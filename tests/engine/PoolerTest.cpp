// The program behind pgbouncer, which the test starts in front of the test
// server. In session mode every session setting is in force although none
// goes in the start-up packet (a stock pgbouncer refuses `options` there):
// a date reads in ISO form where the database's DateStyle is German, and a
// record lock holds against a user connected directly. In transaction mode
// the session of a second user is refused with a message that names the
// pooler and asks for session mode.
#include "EngineFixture.h"

using namespace enginetest;
using V = engine::Value;

namespace {

class Pooler : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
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
};

TEST_P(Pooler, SessionModeKeepsEverySettingAndTheRecordLocks) {
  pgtest::Bouncer bouncer("session");
  ASSERT_TRUE(bouncer.running()) << bouncer.error();
  User user;
  engine::Error err;
  engine::Row row;
  ASSERT_EQ(readThrough(bouncer, user, row, err), Status::Ok) << describe(err);
  EXPECT_EQ(row.values.at(1), V::text("1975-03-14")) << "the session's DateStyle is the engine's";

  ASSERT_EQ(user.table->lock(row, err), Status::Ok) << describe(err);
  auto direct = open("P");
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

TEST_P(Pooler, TransactionModeIsRefusedNamingThePooler) {
  pgtest::Bouncer bouncer("transaction");
  ASSERT_TRUE(bouncer.running()) << bouncer.error();
  // Several users on the pool's few server connections: a session's state
  // (its prepared statements, its record locks) does not stay with it.
  std::vector<User> users(3);
  bool refused = false;
  for (User& user : users) {
    engine::Error err;
    engine::Row row;
    if (readThrough(bouncer, user, row, err) == Status::Ok) continue;
    refused = true;
    const std::string message = describe(err);
    EXPECT_NE(message.find("connection pooler"), std::string::npos) << message;
    EXPECT_NE(message.find("session mode"), std::string::npos) << message;
  }
  EXPECT_TRUE(refused) << "a pooler in transaction mode is not used as if it kept sessions";
}

INSTANTIATE_TEST_SUITE_P(PostgreSQL, Pooler, ::testing::Values("postgresql"));

}  // namespace
