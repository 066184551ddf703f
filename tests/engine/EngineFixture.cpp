#include "EngineFixture.h"

#include <libpq-fe.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/stat.h>

namespace enginetest {

std::vector<std::string> driversUnderTest() { return {"sqlite", "postgresql"}; }

using pgtest::pgConnect;
using pgtest::pgExec;
using pgtest::uniqueName;

void DriverTest::SetUp() {
  if (postgres() && !PgServer::fromEnvironment().available()) {
    PG_TEST_SERVER_MISSING();
  }
  dir_ = std::make_unique<TempDir>("events-engine");
  if (postgres()) {
    setUpPostgres();
    if (HasFatalFailure()) return;
  } else {
    config_ = std::make_unique<ConfigFile>(*dir_, "[Test]\nDRIVER = SQLITE\nPATH = events.db\n");
  }
  engine::Error err;
  engine_ = engine::startEngine(err);
  ASSERT_NE(engine_, nullptr) << describe(err);
  ASSERT_EQ(engine::connectCreating(*engine_, "TEST", credentials(), conn_, err), engine::Status::Ok)
      << describe(err);
}

// A fresh database per test, so tests running in parallel never meet.
void DriverTest::setUpPostgres() {
  const PgServer server = PgServer::fromEnvironment();
  pgDatabase_ = uniqueName("events_t");
  std::string error;
  ASSERT_TRUE(server.adminExec("CREATE DATABASE " + pgDatabase_ + " OWNER \"" + server.user + "\"", error))
      << error;
  credentials_ = {server.user, server.password};
  config_ = std::make_unique<ConfigFile>(
      *dir_, "[Test]\nDRIVER = POSTGRESQL\nHOST = " + server.host + "\nPORT = " + server.port +
                 "\nDBNAME = " + pgDatabase_ + "\nUSER NAME = " + server.user + "\n");
}

void DriverTest::TearDown() {
  conn_.reset();
  if (engine_) {
    engine_->shutdown();
    delete engine_;
  }
  config_.reset();
  dir_.reset();
  if (!pgDatabase_.empty()) {
    const PgServer server = PgServer::fromEnvironment();
    std::string error;
    EXPECT_TRUE(server.adminExec("DROP DATABASE IF EXISTS " + pgDatabase_ + " WITH (FORCE)", error)) << error;
    if (!pgReadOnlyRole_.empty()) {
      EXPECT_TRUE(server.adminExec("DROP ROLE IF EXISTS " + pgReadOnlyRole_, error)) << error;
    }
  }
}

void DriverTest::makeReadOnly() {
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
  PGconn* conn = pgConnect({{"host", server.adminSocket}, {"port", server.port}, {"user", "postgres"}, {"dbname", pgDatabase_}});
  EXPECT_TRUE(pgExec(conn, "GRANT SELECT ON ALL TABLES IN SCHEMA public TO " + pgReadOnlyRole_, error)) << error;
  PQfinish(conn);
  credentials_ = {pgReadOnlyRole_, password};
}

std::unique_ptr<engine::Connection> DriverTest::connectAgain() {
  std::unique_ptr<engine::Connection> c;
  engine::Error err;
  EXPECT_EQ(engine_->connect("test", credentials(), c, err), engine::Status::Ok) << describe(err);
  return c;
}

std::unique_ptr<engine::Table> DriverTest::open(const std::string& table, bool readWrite) {
  std::unique_ptr<engine::Table> t;
  engine::Error err;
  EXPECT_EQ(conn_->openTable(table, readWrite, {}, t, err), engine::Status::Ok) << describe(err);
  return t;
}

void DriverTest::create(const engine::TableDefinition& definition) {
  engine::Error err;
  ASSERT_EQ(conn_->createTable(definition, err), engine::Status::Ok) << describe(err);
}

void DriverTest::index(const engine::IndexDefinition& definition) {
  engine::Error err;
  ASSERT_EQ(conn_->createIndex(definition, err), engine::Status::Ok) << describe(err);
}

engine::Row DriverTest::insert(engine::Table& t, std::vector<engine::Value> values) {
  engine::Row written;
  engine::Error err;
  EXPECT_EQ(t.insert(values, written, err), engine::Status::Ok) << describe(err);
  return written;
}

namespace {
struct Raw {
  sqlite3* db = nullptr;
  explicit Raw(const std::string& path) { sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr); }
  ~Raw() { sqlite3_close_v2(db); }
};
}  // namespace

namespace {
// The test database as another PostgreSQL client sees it.
struct PgRaw {
  PGconn* conn;
  explicit PgRaw(const std::string& database) : conn(PgServer::fromEnvironment().connectAsUser(database)) {}
  ~PgRaw() { PQfinish(conn); }
};

// The row identity the PostgreSQL driver orders by last.
std::string pgIdentity(PGconn* conn, const std::string& table) {
  const char* values[] = {table.c_str()};
  PGresult* r = PQexecParams(conn,
      "SELECT coalesce((SELECT '\"_events_rowid\"' FROM pg_attribute WHERE attrelid = $1::regclass "
      "AND attname = '_events_rowid'), (SELECT string_agg(quote_ident(a.attname), ', ' ORDER BY k.n) "
      "FROM pg_index i, unnest(i.indkey) WITH ORDINALITY k(att, n), pg_attribute a "
      "WHERE i.indrelid = $1::regclass AND i.indisprimary AND a.attrelid = i.indrelid "
      "AND a.attnum = k.att), 'ctid')",
      1, nullptr, values, nullptr, nullptr, 0);
  std::string out = PQresultStatus(r) == PGRES_TUPLES_OK ? PQgetvalue(r, 0, 0) : "ctid";
  PQclear(r);
  return out;
}

// Plain names quoted, as the engine created them; NULL first, as the engine orders.
std::string pgQuote(const std::string& term) {
  static const std::regex plain(R"(^\s*(\w+)\s*$)");
  std::smatch m;
  return std::regex_match(term, m, plain) ? "\"" + m[1].str() + "\"" : term;
}
}  // namespace

std::vector<std::string> DriverTest::directOrder(const std::string& table, const std::string& column,
                                                 const std::string& orderBy) {
  if (postgres()) {
    PgRaw raw(pgDatabase_);
    const std::string quotedTable = pgQuote(table);
    const std::string identity = pgIdentity(raw.conn, quotedTable);
    std::string terms;
    std::stringstream list(orderBy);
    for (std::string term; std::getline(list, term, ',');) {
      const std::string quoted = term.find("rowid") != std::string::npos ? identity : pgQuote(term);
      terms += (terms.empty() ? "" : ", ") + quoted + " NULLS FIRST";
    }
    const std::string sql = "SELECT " + pgQuote(column) + " FROM " + quotedTable + " ORDER BY " + terms +
                            ", " + identity;
    PGresult* r = PQexec(raw.conn, sql.c_str());
    EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQresultErrorMessage(r) << sql;
    std::vector<std::string> out;
    for (int i = 0; i < PQntuples(r); ++i) out.push_back(PQgetisnull(r, i, 0) ? "<null>" : PQgetvalue(r, i, 0));
    PQclear(r);
    return out;
  }
  Raw raw(databaseFile());
  std::vector<std::string> out;
  sqlite3_stmt* s = nullptr;
  std::string sql = "SELECT " + column + " FROM " + table + " ORDER BY " + orderBy + ", rowid";
  EXPECT_EQ(sqlite3_prepare_v2(raw.db, sql.c_str(), -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(raw.db);
  while (s && sqlite3_step(s) == SQLITE_ROW) {
    const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    out.push_back(t ? t : "<null>");
  }
  sqlite3_finalize(s);
  return out;
}

void DriverTest::directExec(const std::string& sql) {
  if (postgres()) {
    PgRaw raw(pgDatabase_);
    std::string error;
    EXPECT_TRUE(pgExec(raw.conn, sql, error)) << error;
    return;
  }
  Raw raw(databaseFile());
  char* msg = nullptr;
  sqlite3_busy_timeout(raw.db, 5000);
  EXPECT_EQ(sqlite3_exec(raw.db, sql.c_str(), nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "");
  sqlite3_free(msg);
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
