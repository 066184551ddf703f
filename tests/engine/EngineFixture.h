// A fresh, empty database per test, reached through an engine alias, for
// each driver under test (SQLite always; others when their server is set up).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Drivers.h"
#include "PgTestServer.h"
#include "StoredRows.h"
#include "TempAlias.h"
#include "engine/administration.h"
#include "engine/api.h"
#include "engine/configuration.h"
#include "engine/linked.h"

namespace enginetest {

// The engine's names that every engine test uses.
using engine::FieldType;
using engine::Row;
using engine::Status;
using engine::Value;

using pgtest::PgServer;

// Fixtures deriving from it return from their SetUp when IsSkipped() or
// HasFatalFailure() (no server in CI).
class EngineFixture : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override;
  void TearDown() override;

  bool postgres() const { return GetParam() == "postgresql"; }
  engine::Connection& db() { return *conn_; }
  // The database's file (SQLite) or name (PostgreSQL), as engine messages give it.
  std::string databaseFile() const { return postgres() ? pgDatabase_ : dir_->path() + "/events.db"; }
  // The login for the alias: null for SQLite.
  const engine::Credentials* credentials() const { return postgres() ? &credentials_ : nullptr; }
  // From now on connections may only read the database: the file made
  // read-only, or a login that may only SELECT.
  void makeReadOnly();
  // A second, independent connection to the same database.
  std::unique_ptr<engine::Connection> connectAgain();
  std::unique_ptr<engine::Table> open(const std::string& table, bool readWrite = true);
  void create(const engine::TableDefinition& definition);
  void index(const engine::IndexDefinition& definition);
  engine::Row insert(engine::Table& t, const std::vector<engine::Value>& values);
  // PEOPLE: ID (int32, required, the primary key) and NEV (varchar 30), the
  // shape of the participants' table that the order and round-trip tests walk.
  void createPeople();
  // The database read directly with SQLite or libpq, as another program
  // would: nothing of the engine under test is on the way.
  testsupport::StoredRows stored() const;
  // The values of column `column` in the order of a plain ORDER BY on the
  // given columns, ties broken by the row identity, asked of the database
  // directly (stored(), not the engine): the oracle for navigation.
  std::vector<std::string> directOrder(const std::string& table, const std::string& column, const std::string& orderBy);
  // Runs SQL on the database directly (stored()), several statements
  // separated by semicolons allowed.
  void directExec(const std::string& sql);

  // The options of the fixture's engine: its configuration, its round-trip
  // counter, and statements shown to statementsSeen_ while that is set.
  engine::EngineOptions options() const;
  std::uint64_t roundTrips() const { return *roundTrips_; }

  std::unique_ptr<testsupport::TempFolder> dir_;
  std::unique_ptr<testsupport::ScopedConfig> config_;
  std::shared_ptr<engine::RoundTripCounter> roundTrips_ = std::make_shared<engine::RoundTripCounter>(0);
  decltype(engine::EngineOptions::statementObserver) statementsSeen_;
  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<engine::Connection> conn_;

 private:
  void setUpPostgres();
  std::string pgDatabase_, pgReadOnlyRole_;
  engine::Credentials credentials_;
};

engine::FieldDef field(const std::string& name, engine::FieldType type, int size = 0, bool required = false);
std::string describe(const engine::Error& err);
std::string show(const engine::Value& v);

}  // namespace enginetest
