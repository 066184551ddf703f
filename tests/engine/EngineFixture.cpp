/*
 * Gives a test a database of its own, on SQLite or PostgreSQL as the test parameter says, and two
 * ways into it: through the engine, and straight to the database through stored(). SetUp builds
 * folder, configuration, engine and connection in that order, and TearDown releases them in
 * reverse before dropping what was made on the server. Google Test runs TearDown even after a
 * failed or skipped SetUp, so it must cope with members that were not filled. Helpers that return
 * a value cannot use ASSERT, so they record a failure and go on.
 */
#include "EngineFixture.h"

#include <libpq-fe.h>
#include <stdlib.h>
#include <unistd.h>

#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace enginetest {

using pgtest::pgConnect;
using pgtest::pgExec;
using pgtest::uniqueName;

engine::EngineOptions EngineFixture::options() const {
  engine::EngineOptions options = config_->options();
  options.roundTrips = roundTrips_;
  options.statementObserver = [this](const std::string& sql, const std::vector<Value>& params) {
    // Looked up at each statement instead of being copied, so a test can set or clear
    // statementsSeen_ while the engine runs.
    if (statementsSeen_) statementsSeen_(sql, params);
  };
  return options;
}

void EngineFixture::SetUp() {
  if (postgres() && !PgServer::fromEnvironment().available()) {
    PG_TEST_SERVER_MISSING();
  }
  dir_ = std::make_unique<testsupport::TempFolder>("events-engine");
  if (postgres()) {
    setUpPostgres();
    // An ASSERT in the helper leaves just the helper; going on would reach options() with config_
    // still null.
    if (HasFatalFailure()) return;
  } else {
    config_ = std::make_unique<testsupport::ScopedConfig>(*dir_, "[Test]\nDRIVER = SQLITE\nPATH = events.db\n");
  }
  engine::Error err;
  engine_ = engine::startEngine(options(), err);
  ASSERT_NE(engine_, nullptr) << describe(err);
  // The section is called Test, asked for here as TEST and in connectAgain() as test, so alias
  // names have to match in any letter case.
  ASSERT_EQ(engine::connectCreating(*engine_, "TEST", credentials(), conn_, err), engine::Status::Ok) << describe(err);
}

// A fresh database per test, so tests running in parallel never meet.
void EngineFixture::setUpPostgres() {
  const PgServer server = PgServer::fromEnvironment();
  pgDatabase_ = uniqueName("events_t");
  ASSERT_NO_THROW(server.createDatabase(pgDatabase_));
  credentials_ = {server.user, server.password};
  config_ = std::make_unique<testsupport::ScopedConfig>(
      *dir_, testsupport::aliasSection("Test", server.aliasParams(pgDatabase_)));
}

void EngineFixture::TearDown() {
  // The connection goes first: PostgreSQL refuses a plain DROP DATABASE while sessions are open in
  // it.
  conn_.reset();
  engine_.reset();
  config_.reset();
  dir_.reset();
  if (!pgDatabase_.empty()) {
    const PgServer server = PgServer::fromEnvironment();
    std::string error;
    EXPECT_TRUE(server.dropDatabase(pgDatabase_, error)) << error;
    // The role goes after the database, because PostgreSQL refuses to drop a role that still holds
    // privileges on tables.
    if (!pgReadOnlyRole_.empty()) {
      EXPECT_TRUE(server.adminExec("DROP ROLE IF EXISTS " + pgReadOnlyRole_, error)) << error;
    }
  }
}

void EngineFixture::makeReadOnly() {
  if (!postgres()) {
    ASSERT_EQ(chmod(databaseFile().c_str(), 0444), 0);
    return;
  }
  const PgServer server = PgServer::fromEnvironment();
  pgReadOnlyRole_ = uniqueName("events_ro");
  const std::string password = uniqueName("pw");
  std::string error;
  ASSERT_TRUE(server.adminExec("CREATE ROLE " + pgReadOnlyRole_ + " LOGIN PASSWORD '" + password + "'", error))
      << error;
  // Logs in to the test's own database, since a grant reaches just the database it runs in. It
  // covers the tables that exist at this moment, so tests create theirs before calling
  // makeReadOnly().
  PGconn* conn =
      pgConnect({{"host", server.adminSocket}, {"port", server.port}, {"user", "postgres"}, {"dbname", pgDatabase_}});
  EXPECT_TRUE(pgExec(conn, "GRANT SELECT ON ALL TABLES IN SCHEMA public TO " + pgReadOnlyRole_, error)) << error;
  PQfinish(conn);
  // credentials() points here, so connectAgain() logs in as the new role from now on, while conn_
  // keeps the login it opened with.
  credentials_ = {pgReadOnlyRole_, password};
}

std::unique_ptr<engine::Connection> EngineFixture::connectAgain() {
  std::unique_ptr<engine::Connection> c;
  engine::Error err;
  EXPECT_EQ(engine_->connect("test", credentials(), c, err), engine::Status::Ok) << describe(err);
  return c;
}

std::unique_ptr<engine::Table> EngineFixture::open(const std::string& table, bool readWrite) {
  std::unique_ptr<engine::Table> t;
  engine::Error err;
  EXPECT_EQ(conn_->openTable(table, readWrite, {}, t, err), engine::Status::Ok) << describe(err);
  return t;
}

void EngineFixture::create(const engine::TableDefinition& definition) {
  engine::Error err;
  ASSERT_EQ(conn_->administration()->createTable(definition, err), engine::Status::Ok) << describe(err);
}

void EngineFixture::index(const engine::IndexDefinition& definition) {
  engine::Error err;
  ASSERT_EQ(conn_->administration()->createIndex(definition, err), engine::Status::Ok) << describe(err);
}

void EngineFixture::createPeople() {
  create({"PEOPLE", {field("ID", FieldType::Int32, 0, true), field("NEV", FieldType::VarChar, 30)}, {"ID"}});
}

engine::Row EngineFixture::insert(engine::Table& t, const std::vector<engine::Value>& values) {
  engine::Row written;
  engine::Error err;
  EXPECT_EQ(t.insert(values, written, err), engine::Status::Ok) << describe(err);
  return written;
}

testsupport::StoredRows EngineFixture::stored() const {
  return postgres() ? testsupport::StoredRows::OfPostgresDatabase(pgDatabase_)
                    : testsupport::StoredRows::OfSqliteFile(databaseFile());
}

namespace {
// The row identity the PostgreSQL driver orders by last.
std::string pgIdentity(const testsupport::StoredRows& stored, const std::string& table) {
  // Takes the first that exists: a _events_rowid column, the primary key's columns in key order,
  // or ctid. Without a primary key string_agg sees no rows and gives NULL, which lets coalesce go
  // on.
  return stored
      .Scalar(
          "SELECT coalesce((SELECT '\"_events_rowid\"' FROM pg_attribute WHERE attrelid = $1::regclass "
          "AND attname = '_events_rowid'), (SELECT string_agg(quote_ident(a.attname), ', ' ORDER BY k.n) "
          "FROM pg_index i, unnest(i.indkey) WITH ORDINALITY k(att, n), pg_attribute a "
          "WHERE i.indrelid = $1::regclass AND i.indisprimary AND a.attrelid = i.indrelid "
          "AND a.attnum = k.att), 'ctid')",
          {table})
      .value_or("ctid");
}

// Plain names quoted, as the engine created them; NULL first, as the engine orders.
std::string pgQuote(const std::string& term) {
  // Spaces around the word are dropped, so the second term of "ID, NEV" is quoted without its
  // leading blank. A term such as NEV DESC is no single word and passes unchanged.
  static const std::regex plain(R"(^\s*(\w+)\s*$)");
  std::smatch m;
  return std::regex_match(term, m, plain) ? "\"" + m[1].str() + "\"" : term;
}
}  // namespace

std::vector<std::string> EngineFixture::directOrder(const std::string& table, const std::string& column,
                                                    const std::string& orderBy) {
  std::string sql = "SELECT " + column + " FROM " + table + " ORDER BY " + orderBy + ", rowid";
  try {
    const testsupport::StoredRows rows = stored();
    if (postgres()) {
      // Quoted before the cast to regclass, which would fold an unquoted PEOPLE to people.
      const std::string quotedTable = pgQuote(table);
      const std::string identity = pgIdentity(rows, quotedTable);
      std::string terms;
      std::stringstream list(orderBy);
      // Splits at each comma, so a term must not contain one itself. With the identity "ID", the
      // list NEV, ID becomes "NEV" NULLS FIRST, "ID" NULLS FIRST, "ID"; PostgreSQL would otherwise
      // sort NULL last.
      for (std::string term; std::getline(list, term, ',');) {
        const std::string quoted = term.find("rowid") != std::string::npos ? identity : pgQuote(term);
        terms += (terms.empty() ? "" : ", ") + quoted + " NULLS FIRST";
      }
      sql = "SELECT " + pgQuote(column) + " FROM " + quotedTable + " ORDER BY " + terms + ", " + identity;
    }
    std::vector<std::string> out;
    for (const auto& row : rows.Query(sql)) out.push_back(row.at(0).value_or("<null>"));
    return out;
  } catch (const std::exception& e) {
    ADD_FAILURE() << e.what() << "\n" << sql;
    return {};
  }
}

void EngineFixture::directExec(const std::string& sql) {
  try {
    stored().Execute(sql);
  } catch (const std::exception& e) {
    ADD_FAILURE() << e.what() << "\n" << sql;
  }
}

engine::FieldDef field(const std::string& name, engine::FieldType type, int size, bool required) {
  engine::FieldDef f;
  f.name = name;
  f.type = type;
  f.size = size;
  f.required = required;
  return f;
}

std::string describe(const engine::Error& err) {
  char code[16];
  // Code 0x2A with the text Bad comes out as $002A | Bad.
  std::snprintf(code, sizeof code, "$%04X", err.code);
  std::string out = code;
  for (const auto& t : err.texts) out += " | " + t;
  return out;
}

std::string show(const engine::Value& v) {
  if (v.isNull()) return "<null>";
  if (v.isInteger()) return std::to_string(v.asInteger());
  if (v.isText()) return v.asText();
  if (v.isReal()) return std::to_string(v.asReal());
  return "<blob>";
}

}  // namespace enginetest
