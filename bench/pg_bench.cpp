// A record move through the PostgreSQL driver against the cost of one bare
// loopback round trip (SELECT 1 on the same kind of connection). A move is
// one statement, so it should cost about one round trip, never more than two.
//
//   eval "$(scripts/pg-test-server start)"; <build>/bin/pg_bench; scripts/pg-test-server stop
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "Participants.h"
#include "PgTestServer.h"
#include "TempAlias.h"
#include "engine/linked.h"

namespace {

constexpr int kRows = 20000;

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

void check(engine::Status s, const engine::Error& err, const char* what) {
  if (s != engine::Status::Ok)
    throw std::runtime_error(std::string(what) + ": " + (err.texts.empty() ? "" : err.texts.front()));
}

PGconn* connect(const std::string& host, const std::string& user, const std::string& password,
                const std::string& database) {
  const char* keys[] = {"host", "port", "user", "password", "dbname", nullptr};
  const std::string port = env("EVENTS_TEST_PG_PORT");
  const char* values[] = {host.c_str(), port.c_str(), user.c_str(), password.c_str(), database.c_str(), nullptr};
  return PQconnectdbParams(keys, values, 0);
}

// A throwaway database with a participant table of kRows rows, some names
// missing, ordered by a name index that holds NULLs.
class Fixture {
 public:
  Fixture() {
    if (env("EVENTS_TEST_PG_HOST").empty()) throw std::runtime_error("EVENTS_TEST_PG_* not set");
    database_ = "events_bench_" + std::to_string(getpid());
    server_.createDatabase(database_);
    alias_.addAlias("B", server_.aliasParams(database_));
    engine::Error err;
    engine_ = engine::startEngine(alias_.options(), err);
    if (!engine_) throw std::runtime_error("engine start");
    login_ = {env("EVENTS_TEST_PG_USER"), env("EVENTS_TEST_PG_PASSWORD")};
    check(engine_->connect("B", &login_, conn_, err), err, "connect");
    check(conn_->administration()->createTable(testsupport::participantTable(), err), err, "create");
    check(conn_->administration()->createIndex({"IX_NEV", "TRESZTVEVO", {"NEV"}}, err), err, "index");
    check(conn_->openTable("TRESZTVEVO", true, {}, table_, err), err, "open");
    check(conn_->begin(err), err, "begin");
    engine::Row written;
    for (int i = 1; i <= kRows; ++i) {
      const engine::Value nev = i % 10 == 0 ? engine::Value() : engine::Value::text("Név " + std::to_string(i % 997));
      check(table_->insert({engine::Value::integer(i), nev, engine::Value(), engine::Value()}, written, err), err,
            "insert");
    }
    check(conn_->commit(err), err, "commit");
    raw_ = connect(env("EVENTS_TEST_PG_HOST"), login_.userName, login_.password, database_);
  }
  ~Fixture() {
    PQfinish(raw_);
    table_.reset();
    conn_.reset();
    engine_.reset();
    std::string ignored;  // a database left behind goes with the throwaway server
    server_.dropDatabase(database_, ignored);
  }
  engine::Table& table() { return *table_; }
  PGconn* raw() { return raw_; }

 private:
  const pgtest::PgServer server_ = pgtest::PgServer::fromEnvironment();
  std::string database_;
  testsupport::ScopedAlias alias_{"pg-bench"};
  engine::Credentials login_;
  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<engine::Connection> conn_;
  std::unique_ptr<engine::Table> table_;
  PGconn* raw_ = nullptr;
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_SelectOneRoundTrip(benchmark::State& state) {
  PGconn* c = fixture().raw();
  PQclear(PQprepare(c, "one", "SELECT 1", 0, nullptr));
  for (auto _ : state) {
    PGresult* r = PQexecPrepared(c, "one", 0, nullptr, nullptr, nullptr, 0);
    benchmark::DoNotOptimize(PQgetvalue(r, 0, 0));
    PQclear(r);
  }
}

// Next or Prior through the whole order, turning at the ends; order 0 is the
// primary key, order 1 the name index with NULLs and duplicates.
void BM_NavigatorStep(benchmark::State& state) {
  engine::Table& t = fixture().table();
  engine::Error err;
  check(t.setOrder(static_cast<int>(state.range(0)), err), err, "order");
  const bool forward = state.range(1) != 0;
  engine::Row row;
  check(forward ? t.first(row, err) : t.last(row, err), err, "end");
  for (auto _ : state) {
    engine::Row next;
    const engine::Status st = forward ? t.next(row, next, err) : t.prior(row, next, err);
    if (st == engine::Status::Ok) row = std::move(next);
    else check(forward ? t.first(row, err) : t.last(row, err), err, "end");
  }
}

}  // namespace

BENCHMARK(BM_SelectOneRoundTrip);
BENCHMARK(BM_NavigatorStep)->ArgNames({"order", "forward"})->Args({0, 1})->Args({0, 0})->Args({1, 1})->Args({1, 0});

BENCHMARK_MAIN();
