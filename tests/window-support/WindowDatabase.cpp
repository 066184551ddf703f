/*
 * Creates the database a window test runs on, in SQLite or PostgreSQL, and gives the test ways
 * into it beside the program's session. The constructor settles the alias, the login and the
 * reader for stored rows; Demo and WithRows then call Build, whose creating session makes the
 * tables and rows. Later work opens further sessions: WithConnection and Replace keep one for a
 * single call, a lock keeps its own as long as it lives.
 */
#include "WindowDatabase.h"

#include <stdexcept>

#include "PgTestServer.h"
#include "admin/AdminSession.h"
#include "admin/Demo.h"
#include "admin/EngineFailure.h"
#include "admin/RowWriter.h"

namespace uitest {

namespace {

// Opens no transaction of its own: its callers put begin and commit around it, so a throw here
// leaves before their commit.
void Write(engine::Connection& connection, const TableRows& rows) {
  admin::RowWriter writer(connection, rows.table);
  for (const auto& row : rows.rows) {
    if (row.size() != rows.fields.size()) throw std::invalid_argument("a row of " + rows.table + " has another width");
    std::vector<std::pair<const char*, engine::Value>> named;
    // Pairs each value with the field at the same position: fields {EAZON, CIM} and a row {10,
    // "Első"} give EAZON=10, CIM="Első". The names are pointers into rows.fields, which outlives
    // the insert.
    for (std::size_t i = 0; i < row.size(); ++i) named.emplace_back(rows.fields[i].c_str(), row[i]);
    writer.insertNamed(named);
  }
}

void RemoveEveryRow(engine::Connection& connection, const std::string& table) {
  engine::Error err;
  std::unique_ptr<engine::Table> open;
  admin::check(connection.openTable(table, true, {}, open, err), err);
  // Asks for the first row again after each removal instead of stepping on from a deleted one.
  // With three rows, first succeeds three times and the fourth call ends the loop.
  engine::Row row;
  engine::Status status;
  while ((status = open->first(row, err)) == engine::Status::Ok) admin::check(open->remove(row, err), err);
  // NoRecord is the normal end, an emptied table; another status is a real failure and throws.
  if (status != engine::Status::NoRecord) admin::check(status, err);
}

}  // namespace

// Keeps a lock by keeping a separate session and its table open; destroying the object closes
// both. If the seek or the lock fails, the constructor throws and the members already made are
// closed again.
class WindowDatabase::EngineLock : public OtherUserLock {
 public:
  // Members are initialized in declaration order, so the table is opened through session_; the
  // parameter has been moved from by then.
  EngineLock(std::unique_ptr<admin::AdminSession> session, const std::string& table,
             const std::vector<engine::Value>& key)
      : session_(std::move(session)), table_(session_->openTable(table, true)) {
    engine::Error err;
    engine::Row row;
    // The order is chosen before the seek, because `key` holds primary key values.
    admin::check(table_->setOrder(0, err), err);
    admin::check(table_->seekKey(key, row, err), err);
    admin::check(table_->lock(row, err), err);
  }

 private:
  std::unique_ptr<admin::AdminSession> session_;
  std::unique_ptr<engine::Table> table_;  // closed before its session
};

// Every engine the window tests start past the program's session starts
// here, on this database's configuration, logged in as the program is.
std::unique_ptr<admin::AdminSession> WindowDatabase::Session(bool creating) const {
  admin::SecretPrompt password;
  // Copies the password into the prompt, which therefore does not depend on login_ later. Without
  // a login the prompt stays as default-constructed.
  if (login_) password = [secret = login_->password](const std::string&) { return secret; };
  return std::make_unique<admin::AdminSession>(Options(), "ABI", creating, std::move(password));
}

// Names are matched exactly, so "SQLite" throws.
Driver DriverNamed(const std::string& name) {
  if (name == "sqlite") return Driver::Sqlite;
  if (name == "postgresql") return Driver::Postgresql;
  throw std::invalid_argument("no driver " + name);
}

admin::Schema DemoSchema() { return admin::parseSchema(admin::demoSchemaText()); }

WindowDatabase::WindowDatabase(Driver driver, const testsupport::AliasParams& extraParams) : driver_(driver) {
  if (driver == Driver::Sqlite) {
    sqlitePath_ = File("events.db");
    testsupport::AliasParams params = {{"DRIVER", "SQLITE"}, {"PATH", sqlitePath_}};
    // insert leaves keys that are already there, so extraParams can add to the alias but not
    // replace DRIVER or PATH.
    params.insert(extraParams.begin(), extraParams.end());
    if (params.count("USER NAME") > 0) login_ = engine::Credentials{"demo", "demo"};
    alias_.addAlias("ABI", params);
    stored_ = std::make_unique<testsupport::StoredRows>(testsupport::StoredRows::OfSqliteFile(sqlitePath_));
    return;
  }
  const pgtest::PgServer server = pgtest::PgServer::fromEnvironment();
  pgDatabase_ = pgtest::uniqueName("events_window");
  server.createDatabase(pgDatabase_);
  alias_.addAlias("ABI", server.aliasParams(pgDatabase_));
  login_ = engine::Credentials{server.user, server.password};
  stored_ = std::make_unique<testsupport::StoredRows>(testsupport::StoredRows::OfPostgresDatabase(pgDatabase_));
}

WindowDatabase::~WindowDatabase() {
  if (pgDatabase_.empty()) return;
  std::string ignored;  // a database left behind goes with the throwaway server
  pgtest::PgServer::fromEnvironment().dropDatabase(pgDatabase_, ignored);
}

std::unique_ptr<WindowDatabase> WindowDatabase::Demo(Driver driver, const testsupport::AliasParams& extraParams) {
  // Owned before Build runs, so if filling fails the destructor still drops a PostgreSQL database.
  std::unique_ptr<WindowDatabase> database(new WindowDatabase(driver, extraParams));
  database->Build([](engine::Connection& connection) { admin::buildDemo(connection); });
  return database;
}

std::unique_ptr<WindowDatabase> WindowDatabase::WithRows(Driver driver, const admin::Schema& schema,
                                                         const std::vector<TableRows>& rows) {
  std::unique_ptr<WindowDatabase> database(new WindowDatabase(driver));
  database->Build([&](engine::Connection& connection) {
    admin::applySchema(connection, schema);
    engine::Error err;
    // applySchema has a transaction of its own, so the one for the rows begins after it.
    admin::check(connection.begin(err), err);
    for (const TableRows& table : rows) Write(connection, table);
    admin::check(connection.commit(err), err);
  });
  return database;
}

void WindowDatabase::Build(const std::function<void(engine::Connection&)>& fill) const {
  // The temporary session lives until the full expression ends: the connection is valid throughout
  // fill and must not be kept after it.
  fill(Session(true)->connection());
}

void WindowDatabase::AddAlias(const std::string& alias, const testsupport::AliasParams& params) const {
  alias_.addAlias(alias, params);
}

void WindowDatabase::Replace(const std::vector<TableRows>& tables) const {
  // A table listed twice ends up with the rows of its last entry, since each entry empties the
  // table before writing.
  WithConnection([&](engine::Connection& connection) {
    engine::Error err;
    admin::check(connection.begin(err), err);
    for (const TableRows& table : tables) {
      RemoveEveryRow(connection, table.table);
      Write(connection, table);
    }
    admin::check(connection.commit(err), err);
  });
}

void WindowDatabase::WithConnection(const std::function<void(engine::Connection&)>& work) const {
  // As in Build, the session closes when the call returns, but this one opens an existing database
  // instead of creating it.
  work(Session(false)->connection());
}

std::unique_ptr<OtherUserLock> WindowDatabase::LockAsOtherUser(const std::string& table,
                                                               const std::vector<engine::Value>& key) const {
  return std::make_unique<EngineLock>(Session(false), table, key);
}

}  // namespace uitest
