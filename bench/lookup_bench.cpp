// The presenter lookup box on a list cursor of 1,000 and of 100,000
// presenters: opening its drop-down list, stepping through it, and the
// incremental search. The list reads only the rows it shows, so the cost
// should not grow with the table.
//
//   <build>/bin/lookup_bench   (offscreen Qt platform by default)
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "BenchFolder.h"
#include "admin/AdminSession.h"
#include "admin/Config.h"
#include "admin/Demo.h"
#include "admin/EngineFailure.h"
#include "admin/Schema.h"
#include "data/cursor/DataSource.h"
#include "data/cursor/Table.h"
#include "data/session/Session.h"
#include "ui/controls/DBLookupComboBox.h"

namespace {

// One database per list size, made once per run, each under an alias.
class Databases {
 public:
  // Returns the alias, for example "LIST1000", and creates and fills its database on the first
  // request for that size.
  std::string AliasFor(int presenters) {
    const std::string alias = "LIST" + std::to_string(presenters);
    if (made_.count(presenters)) return alias;
    made_[presenters] = true;
    admin::writeAlias(folder_.config(), alias, {{"DRIVER", "SQLITE"}, {"PATH", folder_.path() + "/" + alias + ".db"}});
    Fill(alias, presenters);
    return alias;
  }

 private:
  void Fill(const std::string& alias, int presenters) {
    engine::Error err;
    // The session ends with this function, before the benchmark's own cursors open the same
    // database.
    admin::AdminSession session(folder_.options(), alias, true);
    {
      engine::Connection* c = &session.connection();
      admin::applySchema(*c, admin::parseSchema(admin::demoSchemaText()));
      std::unique_ptr<engine::Table> people, talks;
      admin::check(c->openTable("TRESZTVEVO", true, {}, people, err), err);
      admin::check(c->openTable("TELOADAS", true, {}, talks, err), err);
      // One transaction holds all the inserts, which spares SQLite a commit for every row.
      admin::check(c->begin(err), err);
      char name[16];
      engine::Row written;
      for (int razon = 1; razon <= presenters; ++razon) {
        // Zero padding makes name order equal number order: P000002 comes before P000010. Each
        // name starts with P, the letter that the search benchmark types.
        std::snprintf(name, sizeof name, "P%06d", razon);
        admin::check(people->insert({engine::Value::integer(razon), engine::Value::text(name), engine::Value(),
                                     engine::Value::text("I")},
                                    written, err),
                     err);
      }
      // The single talk refers to the middle presenter, number 500 of 1,000, so the box's value
      // lies well inside the list.
      admin::check(talks->insert({engine::Value::integer(1), engine::Value::text("Talk"), engine::Value(),
                                  engine::Value::integer(presenters / 2)},
                                 written, err),
                   err);
      admin::check(c->commit(err), err);
    }
  }

  BenchFolder folder_{"lookup-bench"};
  std::map<int, bool> made_;
};

// The library may call a benchmark function several times while it settles the iteration count;
// the static keeps the filled databases between those calls.
Databases& Shared() {
  static Databases databases;
  return databases;
}

// Table2, Table3 and DBLookupComboBox1 as the window links them.
struct PresenterBox {
  explicit PresenterBox(int presenters) : box(nullptr, "DBLookupComboBox1") {
    const std::string alias = Shared().AliasFor(presenters);
    talks.DatabaseName = people.DatabaseName = alias;
    talks.TableName = "TELOADAS";
    talks.IndexFieldNames = "EAZON";
    people.TableName = "TRESZTVEVO";
    people.IndexFieldNames = "RAZON";
    // Fill gives every participant "I", so the filter is in force but drops no row.
    people.Filter = "ELOADO='I'";
    people.Filtered = true;
    talkSource.SetDataSet(&talks);
    peopleSource.SetDataSet(&people);
    box.SetDataSource(&talkSource);
    box.SetDataField("ELOADO");
    box.SetListSource(&peopleSource);
    box.SetKeyField("RAZON");
    box.SetListField("NEV");
    talks.Open();
    people.Open();
    // The lambda keeps a pointer to this object, so a PresenterBox must stay where it was built.
    box.SetClock([this] { return now += 5000; });  // every letter starts a new search
  }
  // sendEvent returns after the box has handled the key, so that work falls inside the measured
  // loop.
  void Key(int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&box, &press);
  }

  // Members are destroyed in reverse order: the box goes before the sources it is linked to, and
  // those before their tables.
  data::TTable talks{"Table2"}, people{"Table3"};
  data::TDataSource talkSource{"DataSource2"}, peopleSource{"DataSource3"};
  ui::TDBLookupComboBox box;
  std::int64_t now = 0;
};

void BM_OpenList(benchmark::State& state) {
  // Filling the database and opening the cursors happen here, outside the timed loop.
  PresenterBox p(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // One iteration is an opening and a closing together, so the list is closed again before the
    // next DropDown.
    p.box.DropDown();
    p.box.CloseUp(false);
  }
  state.SetLabel(std::to_string(state.range(0)) + " presenters");
}
BENCHMARK(BM_OpenList)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_StepInOpenList(benchmark::State& state) {
  PresenterBox p(static_cast<int>(state.range(0)));
  p.box.DropDown();
  // Alternating Down and Up keeps the highlight around its starting row, so a long run never
  // reaches the end of the list.
  bool down = true;
  for (auto _ : state) {
    p.Key(down ? Qt::Key_Down : Qt::Key_Up);
    down = !down;
  }
  state.SetLabel(std::to_string(state.range(0)) + " presenters");
}
BENCHMARK(BM_StepInOpenList)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// A letter typed into the open list: the search highlights the first match.
void BM_SearchInOpenList(benchmark::State& state) {
  PresenterBox p(static_cast<int>(state.range(0)));
  p.box.DropDown();
  // The letter travels in the event's text; the key code itself names no key.
  for (auto _ : state) p.Key(Qt::Key_unknown, "p");
  state.SetLabel(std::to_string(state.range(0)) + " presenters");
}
BENCHMARK(BM_SearchInOpenList)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Must come before QApplication, which picks its platform when constructed. A platform already
  // set in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt needs the application object before any widget exists, and the benchmarks build the box
  // while they run.
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
