// Our side: the six table cursors of the window, driven as its controls
// drive them.
#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <vector>

#include "Probes.h"
#include "Timing.h"
#include "data/cursor/Table.h"
#include "data/session/Session.h"

namespace scale {
namespace {

using data::TTable;

struct CursorSetting {
  const char* name;
  const char* table;
  const char* order;
  const char* filter;
};

// RunOurs picks cursors by their position here, so a new or moved entry means changing the indexes
// there too.
constexpr std::array<CursorSetting, 6> kCursors = {{
    {"Table1", "TRESZTVEVO", "Razon", ""},
    {"Table2", "TELOADAS", "EAZON", ""},
    {"Table3", "TRESZTVEVO", "RAZON", "ELOADO='I'"},
    {"TableHallgat", "THALLGAT", "RAZON;EAZON", ""},
    {"THallgatEloadas", "TELOADAS", "eazon", ""},
    {"THallgatReszt", "TRESZTVEVO", "razon", ""},
}};

using Cursors = std::vector<std::unique_ptr<TTable>>;

Cursors OpenSix(const std::string& alias) {
  Cursors cursors;
  for (const CursorSetting& s : kCursors) {
    auto t = std::make_unique<TTable>(s.name);
    t->DatabaseName = alias;
    t->TableName = s.table;
    t->IndexFieldNames = s.order;
    t->Filter = s.filter;
    // Only Table3 has a filter text, so only it is switched to filtered.
    t->Filtered = *s.filter != '\0';
    t->Open();
    cursors.push_back(std::move(t));
  }
  return cursors;
}

// Steps one record, starting over at the other end when the order runs out.
void StepForward(TTable& t) {
  // Each call makes a single move. The step that runs past the last record is one call, and the
  // return to the first record is the next.
  if (t.Eof()) t.First();
  else t.Next();
}
void StepBack(TTable& t) {
  if (t.Bof()) t.Last();
  else t.Prior();
}

// Next and Prior from the middle of the order, every batch from there.
void ReportSteps(const std::string& prefix, TTable& t, std::int64_t middleKey) {
  Report(prefix + ".first", PerCall([&] { t.First(); }));
  Report(prefix + ".last", PerCall([&] { t.Last(); }));
  // One value is given even for THALLGAT, whose order has two fields, so there only RAZON is
  // searched.
  auto toMiddle = [&] { t.LocateKey(engine::Value::integer(middleKey)); };
  Report(prefix + ".next", PerCall([&] { StepForward(t); }, toMiddle));
  Report(prefix + ".prior", PerCall([&] { StepBack(t); }, toMiddle));
}

// Takes a copy, so the caller's samples keep their order. The list must not be empty. For an even
// count it returns the upper of the two middle values: of 30 edits, the 16th smallest.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Edit+Post, Insert+Post and Delete on Table1; the table is left as found.
void ReportWrites(TTable& t, std::int64_t participants, std::mt19937_64& rng) {
  constexpr int kRounds = 15;
  data::TField& name = t.FieldByName("NEV");
  std::vector<double> edits, inserts, deletes;
  for (int i = 0; i < kRounds; ++i) {
    // The search stays outside Once, so the figure covers only Edit, SetText and Post.
    t.LocateKey(engine::Value::integer(1 + static_cast<std::int64_t>(rng() % participants)));
    const std::string original = name.EditText();
    // The first pass changes the name and the second restores it, so both write a real change and
    // the row ends as it began. Fifteen rounds give 30 samples.
    for (const std::string& text : {original + "x", original}) {
      edits.push_back(Once([&] {
        t.Edit();
        name.SetText(text);
        t.Post();
      }));
    }
  }
  // Generated keys end at participants, so these cannot collide with them: for 1000 participants
  // the new rows are 1001000 to 1001014.
  const std::int64_t firstNew = participants + 1000000;
  for (int i = 0; i < kRounds; ++i) {
    inserts.push_back(Once([&] {
      t.Insert();
      t.FieldByName("RAZON").SetValue(engine::Value::integer(firstNew + i));
      name.SetText("Új Résztvevő");
      t.FieldByName("ELOADO").SetText("H");
      t.Post();
    }));
  }
  for (int i = 0; i < kRounds; ++i) {
    // Finds again, untimed, the very keys inserted above, so the deletes remove those rows and no
    // generated ones.
    t.LocateKey(engine::Value::integer(firstNew + i));
    deletes.push_back(Once([&] { t.Delete(); }));
  }
  Report("edit_post", Median(edits));
  Report("insert_post", Median(inserts));
  Report("delete", Median(deletes));
}

// Keys of participants that the presenter list cursor holds.
std::vector<std::int64_t> PresenterKeys(TTable& t, std::int64_t participants, std::mt19937_64& rng) {
  std::vector<std::int64_t> keys;
  data::TField& razon = t.FieldByName("RAZON");
  data::TField& flag = t.FieldByName("ELOADO");
  // Only rows flagged "I" add a key, so the table must hold at least one. The same key may be
  // collected more than once.
  while (keys.size() < kLookupKeys) {
    t.LocateKey(engine::Value::integer(1 + static_cast<std::int64_t>(rng() % participants)));
    while (!t.Eof() && flag.EditText() != "I") t.Next();
    // A start beyond the last presenter runs to the end and adds nothing; the loop then draws
    // another.
    if (!t.Eof()) keys.push_back(razon.Value().asInteger());
  }
  return keys;
}

// What a user types into a participant lookup box: a surname and an initial.
const std::vector<std::string>& Prefixes() {
  static const std::vector<std::string> prefixes = {"Kovács É", "Nagy Z",   "Szűcs Á", "Tóth I",
                                                    "Ősz G",    "Farkas Ö", "Éles R",  "Horváth D"};
  return prefixes;
}

double PrefixSearch(TTable& list) {
  const data::TField& name = list.FieldByName("NEV");
  std::size_t i = 0;
  // The counter goes back to 0 before each batch, so the batches search the same prefixes in the
  // same order.
  return PerCall([&] { list.LocatePrefix(name, Prefixes()[i++ % Prefixes().size()]); }, [&] { i = 0; });
}

// The probe runs as a program of its own: it starts the engine the way the
// program does, on the configuration its parent named.
void UseProgramEngine() { data::Session::Instance().SetEngineFactory(data::ProgramEngine()); }

}  // namespace

int RunOurs(const ProbeArgs& args) {
  UseProgramEngine();
  // The raw and Qt probes use the same seed for their keys. PresenterKeys must stay the first to
  // draw from rng, or the lookups would search other keys than theirs.
  std::mt19937_64 rng(7);
  const std::int64_t middle = args.participants / 2;
  // Has to be the first use of the engine in this process, and is timed once, since a second
  // opening would no longer be cold.
  Report("open.cold", Once([&] { OpenSix(args.alias); }));
  Cursors cursors = OpenSix(args.alias);
  Report("open", PerCall([&] { OpenSix(args.alias); }));

  TTable& table1 = *cursors[0];
  TTable& table3 = *cursors[2];
  TTable& hallgat = *cursors[3];
  TTable& resztList = *cursors[5];
  ReportSteps("t1", table1, middle);
  ReportSteps("th", hallgat, middle);

  // Collected through the unfiltered Table1 but searched in Table3, whose filter keeps exactly the
  // rows flagged "I".
  const std::vector<std::int64_t> keys = PresenterKeys(table1, args.participants, rng);
  std::size_t k = 0;
  auto firstKey = [&] { k = 0; };
  Report("lookup.exact", PerCall([&] { table3.LocateKey(engine::Value::integer(keys[k++ % keys.size()])); }, firstKey));
  int index = 0;
  Report("lookup.list", PerCall(
                            [&] {
                              table3.LocateKey(engine::Value::integer(keys[k++ % keys.size()]));
                              // The raw probe's counterpart reads the found row, up to three
                              // before it and up to three after it.
                              table3.Window(3, 7, index);
                            },
                            firstKey));
  Report("prefix.ci", PrefixSearch(resztList));

  // Stepping through presentations: the presenter box looks up the name.
  TTable& table2 = *cursors[1];
  data::TField& presenter = table2.FieldByName("ELOADO");
  Report("relation.next", PerCall(
                              [&] {
                                StepForward(table2);
                                // A talk without a presenter costs only the step. A presenter not
                                // flagged "I" is searched for too, although Table3's filter leaves
                                // that row out.
                                if (!presenter.IsNull()) table3.LocateKey(presenter.Value());
                              },
                              [&] { table2.First(); }));

  // Writing comes after the timed reads, so they work on the rows as generated.
  ReportWrites(table1, args.participants, rng);
  const double mapped = MappedKb(args.database);
  // The table and field references above point into these cursors and must not be used from here
  // on. The cursors go before the session is shut down.
  cursors.clear();
  data::Session::Instance().Shutdown();
  ReportPeakMemory("peak_kb", mapped);
  return 0;
}

int RunOursWithoutNameIndex(const ProbeArgs& args) {
  UseProgramEngine();
  // Same table and order as the last entry of kCursors, so prefix.noci compares with prefix.ci.
  // The copy holds no other table, so the six cursors cannot be opened on it.
  TTable list("THallgatReszt");
  list.DatabaseName = args.alias;
  list.TableName = "TRESZTVEVO";
  list.IndexFieldNames = "razon";
  list.Open();
  Report("prefix.noci", PrefixSearch(list));
  // The variable outlives the Shutdown call below, so the table is closed explicitly first.
  list.Close();
  data::Session::Instance().Shutdown();
  return 0;
}

}  // namespace scale
