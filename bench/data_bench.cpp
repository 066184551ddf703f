// Record moves (Next, Prior) on a table cursor over 1,000 and over 1,000,000
// participants. The cursor reads through the engine's keyset cursor, so the
// time per move should not grow with the table.
//
//   <build>/bin/data_bench
#include <benchmark/benchmark.h>

#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "BenchFolder.h"
#include "Participants.h"
#include "data/cursor/Table.h"
#include "data/session/Session.h"
#include "engine/linked.h"

namespace {

void Check(engine::Status s, const engine::Error& err, const char* what) {
  if (s != engine::Status::Ok)
    throw std::runtime_error(std::string(what) + ": " + (err.texts.empty() ? "" : err.texts.front()));
}

// A database folder holding one file per table size, made once per run.
class Databases {
 public:
  // The alias of a database whose TRESZTVEVO holds `rows` participants.
  std::string AliasFor(std::int64_t rows) {
    const std::string alias = "DB" + std::to_string(rows);
    if (made_.count(rows)) return alias;
    made_[rows] = true;
    std::ofstream(folder_.config(), std::ios::app)
        << "[" << alias << "]\nDRIVER=SQLITE\nPATH=" << folder_.path() << "/" << alias << ".db\n";
    Fill(alias, rows);
    return alias;
  }

 private:
  void Fill(const std::string& alias, std::int64_t rows) {
    engine::Error err;
    std::unique_ptr<engine::Engine> admin = engine::startEngine(folder_.options(), err);
    if (!admin) throw std::runtime_error("engine start");
    {
      std::unique_ptr<engine::Connection> c;
      Check(engine::connectCreating(*admin, alias, nullptr, c, err), err, "connect");
      Check(c->administration()->createTable(testsupport::participantTable(/*nameRequired=*/true), err), err, "create");
      std::unique_ptr<engine::Table> t;
      Check(c->openTable("TRESZTVEVO", true, {}, t, err), err, "open");
      Check(c->begin(err), err, "begin");
      for (std::int64_t i = 1; i <= rows; ++i) {
        engine::Row written;
        // RAZON, NEV, SZUL (unknown), ELOADO
        Check(t->insert({engine::Value::integer(i), engine::Value::text("Resztvevo " + std::to_string(i)),
                         engine::Value(), engine::Value::text(i % 3 ? "I" : "H")},
                        written, err),
              err, "insert");
      }
      Check(c->commit(err), err, "commit");
    }
  }

  BenchFolder folder_{"data-bench"};
  std::map<std::int64_t, bool> made_;
};

Databases& Shared() {
  static Databases databases;
  return databases;
}

// Opens a cursor on a table of `rows` participants, at the middle record.
void OpenAtMiddle(data::TTable& table, std::int64_t rows) {
  table.DatabaseName = Shared().AliasFor(rows);
  table.TableName = "TRESZTVEVO";
  table.IndexFieldNames = "RAZON";
  table.Open();
  table.LocateKey(engine::Value::integer(rows / 2));
}

// Next and Prior alternately from a record in the middle of the order.
void BM_RecordMove(benchmark::State& state) {
  const std::int64_t rows = state.range(0);
  data::TTable table("Table1");
  OpenAtMiddle(table, rows);
  bool forward = true;
  for (auto _ : state) {
    if (forward) table.Next();
    else table.Prior();
    forward = !forward;
    benchmark::DoNotOptimize(table.Fields()[0]->Value());
  }
  state.SetLabel(std::to_string(rows) + " rows");
}
BENCHMARK(BM_RecordMove)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// A lookup list's window of 7 rows around the current one.
void BM_Window(benchmark::State& state) {
  const std::int64_t rows = state.range(0);
  data::TTable table("THallgatReszt");
  OpenAtMiddle(table, rows);
  int index = 0;
  for (auto _ : state) benchmark::DoNotOptimize(table.Window(3, 7, index));
  state.SetLabel(std::to_string(rows) + " rows");
}
BENCHMARK(BM_Window)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
