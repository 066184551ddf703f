/*
 * Re-executes the running program as probe processes, collects the figures they print and writes
 * them out as Markdown tables. WriteReport drives it: Measure gives each size its first round,
 * MeasureAgain adds the later ones, and the tables are written only after both. Figures are maps
 * from a probe's key to its number, so a key that a probe did not print shows up later as a dash
 * or a NaN. Children inherit the environment, so the file EVENTS_ENGINE_CONFIG names when RunChild
 * is called decides which configuration that probe gets.
 */
#include "Report.h"

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "Paths.h"
#include "Timing.h"

namespace scale {
namespace {

using Figures = std::map<std::string, double>;

// The key has to match the first word of a probe's output line exactly; a key that no probe
// printed gives a dash in the size tables. The label is only text for the reader.
struct Operation {
  const char* key;
  const char* label;
  bool perStep;  // held to the step targets (raw x10, own small size x1.5)
};

// Rows appear in the tables in this order. An entry with perStep set also enters the target table
// and the spread figures.
constexpr Operation kOperations[] = {
    {"open.cold", "Open the six cursors, first time (engine start)", false},
    {"open", "Open the six cursors", false},
    {"t1.first", "Table1 First", true},
    {"t1.last", "Table1 Last", true},
    {"t1.next", "Table1 Next", true},
    {"t1.prior", "Table1 Prior", true},
    {"th.first", "TableHallgat First", true},
    {"th.last", "TableHallgat Last", true},
    {"th.next", "TableHallgat Next", true},
    {"th.prior", "TableHallgat Prior", true},
    {"relation.next", "Presentation Next with the presenter's name", true},
    {"lookup.exact", "Lookup exact search (Table3)", true},
    {"lookup.list", "Lookup list in the middle (LocateKey + Window 3,7)", true},
    {"prefix.ci", "Incremental search, case-insensitive index", false},
    {"prefix.noci", "Incremental search, no index on NEV", false},
    {"edit_post", "Edit + Post", false},
    {"insert_post", "Insert + Post", false},
    {"delete", "Delete", false},
};

// Runs this program with `args`; its "key value" lines.
Figures RunChild(const std::vector<std::string>& args) {
  // The child's standard output becomes the write end of this pipe, which is how its figures get
  // back here.
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe");
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    close(fds[1]);
    // The pointers borrow the strings in args, which stay alive in the child's copy of memory
    // until execv replaces it.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Runs the same binary whatever args[0] says; that string only becomes the child's argv[0].
    execv("/proc/self/exe", argv.data());
    // Reached only when execv fails. _exit leaves output buffers inherited from the parent
    // unflushed, so nothing is printed twice, and 127 makes the parent report the probe as failed.
    _exit(127);
  }
  // The parent has to give up its own write end, or the read loop below would never see the end of
  // the output.
  close(fds[1]);
  std::string text;
  char buffer[4096];
  // Reads to the end before waiting: a child that had filled the pipe would block in its write
  // while the parent sat in waitpid.
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  Figures figures;
  std::istringstream lines(text);
  std::string key;
  double value = 0;
  while (lines >> key >> value) figures[key] = value;
  // A failed probe is logged, not thrown, and the figures it printed before failing are still
  // returned. args[2] is the probe's kind, so callers must pass at least three arguments.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::cerr << "scale_bench: probe " << args[2] << " failed\n";
  return figures;
}

struct SizeFigures {
  Figures ours, raw, qt, pg;
  // The highest of the repeated runs, for the spread between them.
  Figures oursHigh, rawHigh, pgHigh;
};

// Our probes (SQLite, and PostgreSQL where measured) and the raw one run
// this many times, the sizes taking turns, and each figure keeps its lowest
// value: a burst of other work on a shared machine then spoils one run
// rather than the comparison between sizes.
constexpr int kRounds = 3;

// The first run seeds both maps, since emplace leaves an existing entry alone; later runs only
// lower best or raise high. Runs of 4.1, 3.8 and 4.6 leave 3.8 in best and 4.6 in high. A key
// absent from a run keeps what it had.
void KeepLowest(Figures& best, Figures& high, const Figures& run) {
  for (const auto& [key, value] : run) {
    auto [it, added] = best.emplace(key, value);
    if (!added) it->second = std::min(it->second, value);
    auto [top, fresh] = high.emplace(key, value);
    if (!fresh) top->second = std::max(top->second, value);
  }
}

struct SizeFiles {
  std::string n, db, ini;
};

// The size's database and a configuration file naming it (alias ABI, and
// NOCI for its copy without the name index), which the engine is pointed at.
SizeFiles UseSize(const std::string& dir, std::int64_t size) {
  SizeFiles f;
  f.n = std::to_string(size);
  // Absolute, so that the path written into the configuration file does not depend on the
  // directory it is read from.
  f.db = std::filesystem::absolute(dir + "/scale-" + f.n + ".db").string();
  if (!std::filesystem::exists(f.db)) throw std::runtime_error("missing " + f.db + " (run bench_generate)");
  f.ini = std::filesystem::absolute(dir + "/scale-" + f.n + ".ini").string();
  // The temporary stream is closed at the end of this statement, so the file is complete before a
  // child can read it.
  std::ofstream(f.ini) << "[ABI]\nDRIVER=SQLITE\nPATH=" << f.db
                       << "\n[NOCI]\nDRIVER=SQLITE\nPATH=" << WithoutNameIndexPath(f.db) << "\n";
  setenv("EVENTS_ENGINE_CONFIG", f.ini.c_str(), 1);
  // The last argument 0 keeps a platform the caller has already chosen, while the engine
  // configuration above is always replaced.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  return f;
}

// The first round for one size. It fills the low and high maps that MeasureAgain later narrows and
// widens.
SizeFigures Measure(const std::string& dir, std::int64_t size, const std::string& pgConfig) {
  const SizeFiles files = UseSize(dir, size);
  const std::string& n = files.n;
  const std::string& db = files.db;
  std::cerr << "scale_bench: " << n << " participants\n";
  SizeFigures f;
  KeepLowest(f.ours, f.oursHigh, RunChild({"scale_bench", "probe", "ours", "--db", db, "--n", n}));
  // These figures are assigned straight into f.ours, replacing one already there under the same
  // key.
  for (const auto& [key, value] :
       RunChild({"scale_bench", "probe", "ours-noci", "--db", db, "--n", n, "--alias", "NOCI"}))
    f.ours[key] = value;
  KeepLowest(f.raw, f.rawHigh, RunChild({"scale_bench", "probe", "raw", "--db", db, "--n", n}));
  // Assigned rather than merged: the Qt peer runs once per size, so it has no map of highest
  // values.
  f.qt = RunChild({"scale_bench", "probe", "qt", "--db", db, "--n", n});
  if (!pgConfig.empty()) {
    // Our cursors again, on the same data in PostgreSQL.
    setenv("EVENTS_ENGINE_CONFIG", pgConfig.c_str(), 1);
    // The alias carries the size, so 1000 participants are looked up as PG1000 in the PostgreSQL
    // configuration.
    KeepLowest(f.pg, f.pgHigh, RunChild({"scale_bench", "probe", "ours", "--db", db, "--n", n, "--alias", "PG" + n}));
    // Puts the variable back to what UseSize set, so that the PostgreSQL configuration does not
    // outlast its own probe.
    setenv("EVENTS_ENGINE_CONFIG", files.ini.c_str(), 1);
  }
  return f;
}

// The further rounds of our probes and the raw one (see kRounds).
void MeasureAgain(const std::string& dir, const std::vector<std::int64_t>& sizes, const std::string& pgConfig,
                  std::vector<SizeFigures>& all) {
  // Starts at 1 because Measure was the first round: with kRounds at 3 this loop runs twice,
  // logged as rounds 2 and 3.
  for (int round = 1; round < kRounds; ++round) {
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      // Called on every turn, since the previous turn may have left the variable on the PostgreSQL
      // configuration. all[i] must belong to sizes[i].
      const SizeFiles files = UseSize(dir, sizes[i]);
      std::cerr << "scale_bench: " << files.n << " participants, round " << round + 1 << "\n";
      KeepLowest(all[i].ours, all[i].oursHigh,
                 RunChild({"scale_bench", "probe", "ours", "--db", files.db, "--n", files.n}));
      KeepLowest(all[i].raw, all[i].rawHigh,
                 RunChild({"scale_bench", "probe", "raw", "--db", files.db, "--n", files.n}));
      if (pgConfig.empty()) continue;
      setenv("EVENTS_ENGINE_CONFIG", pgConfig.c_str(), 1);
      KeepLowest(
          all[i].pg, all[i].pgHigh,
          RunChild({"scale_bench", "probe", "ours", "--db", files.db, "--n", files.n, "--alias", "PG" + files.n}));
    }
  }
}

// Keeps about three significant digits: 123.4 prints as 123, 12.34 as 12.3 and 1.234 as 1.23. The
// format is picked before rounding, so 99.96 prints as 100.0.
std::string Micro(const Figures& f, const std::string& key) {
  auto it = f.find(key);
  if (it == f.end()) return "–";
  char text[32];
  const double v = it->second;
  std::snprintf(text, sizeof text, v >= 100 ? "%.0f" : v >= 10 ? "%.1f" : "%.2f", v);
  return text;
}

// ours / reference: "3.2×" when ours is slower, "1/250" when faster.
std::string Ratio(const Figures& ours, const Figures& ref, const std::string& key) {
  auto a = ours.find(key), b = ref.find(key);
  // A missing figure, or one that is zero or negative, gives a dash, which also keeps the
  // divisions below away from zero.
  if (a == ours.end() || b == ref.end() || a->second <= 0 || b->second <= 0) return "–";
  const double r = a->second / b->second;
  char text[32];
  // Below 1 the inverse is printed, with one decimal while the ratio is above a tenth and none
  // from there down: 0.4 gives 1/2.5 and 0.004 gives 1/250.
  if (r >= 1) std::snprintf(text, sizeof text, "%.1f×", r);
  else std::snprintf(text, sizeof text, "1/%.*f", r > 0.1 ? 1 : 0, 1 / r);
  return text;
}

std::string Mark(bool met) { return met ? "yes" : "**no**"; }

std::string Count(std::int64_t n) {
  const std::string digits = std::to_string(n);
  std::string s;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before a digit when the number of digits left is a multiple of three: in 2550
    // that is at i = 1, giving 2,550. The test on i keeps 255 from starting with a comma.
    if (i > 0 && (digits.size() - i) % 3 == 0) s += ',';
    s += digits[i];
  }
  return s;
}

void WriteSize(std::ostream& out, std::int64_t size, const SizeFigures& f) {
  // The PostgreSQL column exists only when there are figures for it; heading, alignment row and
  // each data row must all follow this flag, or the table's columns no longer match.
  const bool pg = !f.pg.empty();
  // The row counts are worked out from the size, not read from the database: 1000 participants
  // give 200 presentations and 5,000 attendance rows, with at least one presentation.
  out << "### " << (pg ? "SQLite and PostgreSQL" : "SQLite") << ", " << Count(size) << " participants, "
      << Count(std::max<std::int64_t>(1, size / 5)) << " presentations, " << Count(size * 5) << " attendance rows\n\n"
      << "| Operation | ours µs | raw engine µs | Qt peer µs | ours ÷ raw | ours ÷ Qt |"
      << (pg ? " ours on PostgreSQL µs |" : "") << "\n"
      << "|---|---:|---:|---:|---:|---:|" << (pg ? "---:|" : "") << "\n";
  auto line = [&](const std::string& label, const std::string& key) {
    out << "| " << label << " | " << Micro(f.ours, key) << " | " << Micro(f.raw, key) << " | " << Micro(f.qt, key)
        << " | " << Ratio(f.ours, f.raw, key) << " | " << Ratio(f.ours, f.qt, key) << " |";
    if (pg) out << " " << Micro(f.pg, key) << " |";
    out << "\n";
  };
  for (const Operation& op : kOperations) line(op.label, op.key);
  line("Peak memory (kB)", "peak_kb");
  // This key is the one above plus the suffix that ReportPeakMemory appends.
  line("Database pages mapped from the file cache (kB)", "peak_kb_mapped");
  out << "\n";
}

// A missing figure becomes NaN, which passes through the arithmetic and fails each comparison with
// a limit, so a target without its figure is marked as not met.
double Get(const Figures& f, const std::string& key) {
  auto it = f.find(key);
  return it == f.end() ? NAN : it->second;
}

// Compares the first size with the last, so args.sizes has to run from smallest to largest.
void WriteTargets(std::ostream& out, const ReportArgs& args, const SizeFigures& small, const SizeFigures& big) {
  out << "### Targets at " << Count(args.sizes.back()) << " participants\n\n"
      << "| Operation | µs | ÷ own at " << Count(args.sizes.front()) << " (≤ 1.5) | ÷ raw engine (≤ 10) | met |\n"
      << "|---|---:|---:|---:|---|\n";
  for (const Operation& op : kOperations) {
    if (!op.perStep) continue;
    // Growth from the small size to the big one: 3.0 µs against 2.4 µs is 1.25, within the limit
    // of 1.5.
    const double own = Get(big.ours, op.key) / Get(small.ours, op.key);
    const double raw = Get(big.ours, op.key) / Get(big.raw, op.key);
    // Without a raw figure the row is judged on its own growth alone and shows a dash for the
    // ratio.
    const bool rawKnown = !std::isnan(raw);
    char line[256];
    std::snprintf(line, sizeof line, "| %s | %s | %.2f | %s | %s |\n", op.label, Micro(big.ours, op.key).c_str(), own,
                  rawKnown ? Ratio(big.ours, big.raw, op.key).c_str() : "–",
                  Mark(own <= 1.5 && (!rawKnown || raw <= 10)).c_str());
    out << line;
  }
  // The PostgreSQL driver is held to its own cost at the small size, the
  // incremental search included.
  const bool pg = !big.pg.empty() && !small.pg.empty();
  for (const Operation& op : kOperations) {
    // The key is wrapped in a std::string because comparing two C strings with != would compare
    // their addresses.
    if (!pg || (!op.perStep && std::string(op.key) != "prefix.ci")) continue;
    const double own = Get(big.pg, op.key) / Get(small.pg, op.key);
    char line[256];
    std::snprintf(line, sizeof line, "| %s, PostgreSQL | %s | %.2f | – | %s |\n", op.label,
                  Micro(big.pg, op.key).c_str(), own, Mark(own <= 1.5).c_str());
    out << line;
  }
  // Here the peer is divided by ours, so higher is better: 5000 µs against 4 µs is 1250 and meets
  // the target.
  const double lastSpeedUp = Get(big.qt, "t1.last") / Get(big.ours, "t1.last");
  // A difference in kilobytes, not a ratio; a process that shrank gives a negative number, which
  // meets the limit.
  const double memoryGrowth = Get(big.ours, "peak_kb") - Get(small.ours, "peak_kb");
  char line[256];
  std::snprintf(line, sizeof line, "| Table1 Last, Qt peer ÷ ours (≥ 1000) | | | %.0f× | %s |\n", lastSpeedUp,
                Mark(lastSpeedUp >= 1000).c_str());
  out << line;
  std::snprintf(line, sizeof line, "| Peak memory above the %s run (≤ 2048 kB) | %.0f kB | | | %s |\n",
                Count(args.sizes.front()).c_str(), memoryGrowth, Mark(memoryGrowth <= 2048).c_str());
  out << line << "\n";
}

// How far apart the repeated runs were: over the step operations of every
// size, the median and the largest ratio of a figure's highest run to its
// lowest, for each side that ran more than once.
void WriteSpread(std::ostream& out, const ReportArgs& args, const std::vector<SizeFigures>& all) {
  // Pointers to members let one loop read the low and high maps of each side from any size's
  // figures.
  struct Side {
    const char* name;
    Figures SizeFigures::* low;
    Figures SizeFigures::* high;
  };
  const Side sides[] = {{"ours on SQLite", &SizeFigures::ours, &SizeFigures::oursHigh},
                        {"the raw engine", &SizeFigures::raw, &SizeFigures::rawHigh},
                        {"ours on PostgreSQL", &SizeFigures::pg, &SizeFigures::pgHigh}};
  std::string text;
  for (const Side& side : sides) {
    std::vector<double> spreads;
    std::string worst;
    double worstSpread = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
      for (const Operation& op : kOperations) {
        const double low = Get(all[i].*side.low, op.key), high = Get(all[i].*side.high, op.key);
        // Written as a negated comparison so that a NaN low is skipped along with zero, before it
        // can divide.
        if (!op.perStep || !(low > 0) || std::isnan(high)) continue;
        spreads.push_back(high / low);
        std::cerr << "scale_bench: spread " << side.name << ", " << op.label << " at " << Count(args.sizes[i]) << ": "
                  << low << " to " << high << " µs\n";
        // Each ratio is at least 1, so the first one always replaces the starting 0; on a tie the
        // earlier operation stays named.
        if (high / low > worstSpread) {
          worstSpread = high / low;
          worst = std::string(op.label) + " at " + Count(args.sizes[i]);
        }
      }
    }
    // A side without figures, such as PostgreSQL when it was not measured, is left out of the
    // sentence.
    if (spreads.empty()) continue;
    std::sort(spreads.begin(), spreads.end());
    char line[256];
    // With an even count this takes the upper of the two middle values: 1.01, 1.02, 1.05 and 1.30
    // give 1.05.
    std::snprintf(line, sizeof line, "%s%s median %.2f, at most %.2f (%s)", text.empty() ? "" : "; ", side.name,
                  spreads[spreads.size() / 2], worstSpread, worst.c_str());
    text += line;
  }
  if (!text.empty())
    out << "Spread between the " << kRounds << " runs, a step figure's slowest run ÷ its fastest: " << text << ".\n\n";
}

void WriteStartup(std::ostream& out, const ReportArgs& args) {
  if (args.startup.empty()) return;
  out << "### Program start-up (process start to window shown, under Xvfb)\n\n| Database | ms | ÷ first "
         "|\n|---|---:|---:|\n";
  // The first entry is the base for the ratio column: 400 ms followed by 430 ms gives 1.00 and
  // then 1.08.
  const double base = args.startup.front().second;
  for (const auto& [label, ms] : args.startup) {
    char line[256];
    std::snprintf(line, sizeof line, "| %s | %.0f | %.2f |\n", label.c_str(), ms, ms / base);
    out << line;
  }
  // Takes the last entry for the largest database, so the order of args.startup decides what the
  // target is judged on.
  const double ratio = args.startup.back().second / base;
  out << "\nTarget: the largest database starts within 1.1× of the first: " << Mark(ratio <= 1.1) << "\n\n";
}

}  // namespace

int WriteReport(const ReportArgs& args, std::ostream& out) {
  std::vector<SizeFigures> all;
  // Keeps all in step with args.sizes, which the later functions rely on when they index both with
  // the same number.
  for (std::int64_t size : args.sizes) all.push_back(Measure(args.dataDir, size, args.pgConfig));
  MeasureAgain(args.dataDir, args.sizes, args.pgConfig, all);
  out << "Times are per call in microseconds (best batch mean; writes: median of single calls, each "
         "committed). A probe that moves through rows times batches of "
      << kRowsPerBatch
      << " calls, each "
         "batch from the same row, ours and the raw engine's alike and at every size; the Qt peer's steps "
         "are timed over a walk of 2,550 rows from a freshly selected model, so that they hold its reads of "
         "255 rows at a time, and its exact search looks for the same keys as ours. \"1/250\" means ours takes 1/250 "
         "of the reference's time. The raw engine is the "
         "prepared SQLite keyset query through the C API, reading the file as our SQLite connection does "
         "(through a mapping of it); the Qt peer is QSqlRelationalTableModel with QDataWidgetMapper (its "
         "Last fetches every row first). Each column comes from its own process; ours (on both drivers) and the "
         "raw engine run "
      << kRounds
      << " times, the sizes taking turns, and each of their figures is the "
         "lowest of those runs. Peak memory is the process's peak resident set less the database pages it had "
         "mapped from the file system's cache (shared with other processes, given back under memory "
         "pressure), which are shown on their own line.\n\n";
  WriteSpread(out, args, all);
  for (std::size_t i = 0; i < all.size(); ++i) WriteSize(out, args.sizes[i], all[i]);
  // With a single size there is nothing to compare with; its growth would come out as 1.00
  // whatever it cost.
  if (all.size() > 1) WriteTargets(out, args, all.front(), all.back());
  WriteStartup(out, args);
  return 0;
}

}  // namespace scale
