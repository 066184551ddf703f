// Start-up benchmark: the program on the demo database against a bare Qt
// window of the same size (startup_bare), process start to window mapped,
// under an X display without a window manager. See bench/README.md; run by
// scripts/bench.
//
//   startup_bench measure ROUNDS PROGRAM DEMO_INI BARE [QTFORM DEMO_DB] [LARGE_INI [LARGE_DB]] > SAMPLES
//   startup_bench report NO_BUS_SAMPLES BUS_SAMPLES
//
// measure starts the program and the bare window in turns, ROUNDS times each
// (the one to go first alternating), after one untimed start of each, and
// prints one "round subject wall_ms cpu_ms" line per start. With LARGE_INI
// the program also starts on that database in each round. report turns the
// samples of a run without a session bus and of one with it into the table.
// With QTFORM (startup_qtform) the Qt peer of the window starts in each
// round too, on the demo database and, with LARGE_DB, on the large one.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "MapWatch.h"

namespace {

int Usage() {
  std::cerr << "usage: startup_bench measure ROUNDS PROGRAM DEMO_INI BARE [QTFORM DEMO_DB] [LARGE_INI [LARGE_DB]]\n"
               "       startup_bench report NO_BUS_SAMPLES BUS_SAMPLES\n";
  return 2;
}

struct Subject {
  std::string name;
  std::vector<std::string> argv, env;
};

int Measure(int rounds, const std::vector<Subject>& subjects) {
  startup::MapWatch watch;
  for (const Subject& s : subjects) watch.Time(s.argv, s.env);  // caches warm, a bus autolaunched
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t i = 0; i < subjects.size(); ++i) {
      const Subject& s = subjects[round % 2 == 0 ? i : subjects.size() - 1 - i];
      const startup::Start start = watch.Time(s.argv, s.env);
      std::printf("%d %s %.3f %.3f\n", round, s.name.c_str(), start.wallMs, start.cpuMs);
    }
  }
  return 0;
}

// The q-quantile of `values` (linear between the two nearest ranks).
double Quantile(std::vector<double> values, double q) {
  if (values.empty()) return NAN;
  std::sort(values.begin(), values.end());
  const double rank = q * static_cast<double>(values.size() - 1);
  const auto below = static_cast<std::size_t>(std::floor(rank));
  const std::size_t above = std::min(below + 1, values.size() - 1);
  return values[below] + (rank - static_cast<double>(below)) * (values[above] - values[below]);
}

struct Samples {
  std::map<std::string, std::map<int, double>> wall, cpu;  // subject -> round -> ms

  // Per round, subject a's time over subject b's.
  std::vector<double> Ratios(const std::string& a, const std::string& b) const {
    std::vector<double> ratios;
    if (!wall.count(a) || !wall.count(b)) return ratios;
    for (const auto& [round, ms] : wall.at(a)) {
      const auto other = wall.at(b).find(round);
      if (other != wall.at(b).end() && other->second > 0) ratios.push_back(ms / other->second);
    }
    return ratios;
  }
  static std::vector<double> Values(const std::map<int, double>& byRound) {
    std::vector<double> values;
    for (const auto& [round, ms] : byRound) values.push_back(ms);
    return values;
  }
  double Median(const std::map<std::string, std::map<int, double>>& of, const std::string& subject) const {
    return of.count(subject) ? Quantile(Values(of.at(subject)), 0.5) : NAN;
  }
};

Samples Read(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  Samples samples;
  int round = 0;
  std::string subject;
  double wall = 0, cpu = 0;
  while (in >> round >> subject >> wall >> cpu) {
    samples.wall[subject][round] = wall;
    samples.cpu[subject][round] = cpu;
  }
  if (samples.wall.empty()) throw std::runtime_error(path + " holds no samples");
  return samples;
}

const char* Mark(bool met) { return met ? "yes" : "no"; }

int Report(const std::string& noBusPath, const std::string& busPath) {
  struct Condition {
    const char* label;
    Samples samples;
    double target;
  };
  const Condition conditions[] = {
      {"none", Read(noBusPath), 1.6},
      {"a session bus and the accessibility bus", Read(busPath), 1.6},
  };
  std::printf(
      "Process start to window mapped, under Xvfb without a window manager. The program opens the "
      "demo database (SQLite); the bare window is an empty Qt window of the same size. The two start "
      "one after the other in each round, taking turns at going first; the ratio is that of each "
      "round, given as its median and quartiles over the rounds. Times and CPU (all the process's "
      "threads, up to the map) are medians.\n\n"
      "| Session bus | Rounds | Program ms | Bare window ms | Program ÷ bare | Quartiles | Program CPU ms "
      "| Bare window CPU ms | Target | Met |\n"
      "|---|---:|---:|---:|---:|---|---:|---:|---|---|\n");
  for (const Condition& c : conditions) {
    const std::vector<double> ratios = c.samples.Ratios("program", "bare");
    const double median = Quantile(ratios, 0.5);
    std::printf("| %s | %zu | %.0f | %.0f | %.2f× | %.2f–%.2f | %.0f | %.0f | ≤ %.2f× | %s |\n", c.label, ratios.size(),
                c.samples.Median(c.samples.wall, "program"), c.samples.Median(c.samples.wall, "bare"), median,
                Quantile(ratios, 0.25), Quantile(ratios, 0.75), c.samples.Median(c.samples.cpu, "program"),
                c.samples.Median(c.samples.cpu, "bare"), c.target, Mark(median <= c.target));
  }
  // The Qt peer of the window, where it was measured, on the same databases.
  bool qtHeader = false;
  for (const Condition& c : conditions) {
    for (const auto& [ours, peer, what] :
         {std::tuple("program", "qtform", "demo"), std::tuple("large", "qtlarge", "largest")}) {
      const std::vector<double> ratios = c.samples.Ratios(ours, peer);
      if (ratios.empty()) continue;
      if (!qtHeader) {
        std::printf(
            "\nThe program against its Qt peer (QSqlRelationalTableModel + QDataWidgetMapper, the same three panes, "
            "Qt's SQLite driver) on the same database, in the same rounds:\n\n| Session bus | Database | Rounds | "
            "Program ms | Qt form ms | Program ÷ Qt form | Quartiles | Program CPU ms | Qt form CPU ms | Target | "
            "Met |\n|---|---|---:|---:|---:|---:|---|---:|---:|---|---|\n");
        qtHeader = true;
      }
      const double median = Quantile(ratios, 0.5);
      std::printf("| %s | %s | %zu | %.0f | %.0f | %.2f× | %.2f–%.2f | %.0f | %.0f | ≤ 0.90× | %s |\n", c.label, what,
                  ratios.size(), c.samples.Median(c.samples.wall, ours), c.samples.Median(c.samples.wall, peer), median,
                  Quantile(ratios, 0.25), Quantile(ratios, 0.75), c.samples.Median(c.samples.cpu, ours),
                  c.samples.Median(c.samples.cpu, peer), Mark(median <= 0.9));
    }
  }
  // The largest scale database, where it was measured, against the demo one.
  bool header = false;
  for (const Condition& c : conditions) {
    const std::vector<double> ratios = c.samples.Ratios("large", "program");
    if (ratios.empty()) continue;
    if (!header) {
      std::printf(
          "\nThe program on the largest database of the scale benchmark against the demo database, in the "
          "same rounds:\n\n| Session bus | Rounds | Largest ms | Demo ms | Largest ÷ demo | Quartiles | Target | "
          "Met |\n|---|---:|---:|---:|---:|---|---|---|\n");
      header = true;
    }
    const double median = Quantile(ratios, 0.5);
    std::printf("| %s | %zu | %.0f | %.0f | %.2f× | %.2f–%.2f | ≤ 1.10× | %s |\n", c.label, ratios.size(),
                c.samples.Median(c.samples.wall, "large"), c.samples.Median(c.samples.wall, "program"), median,
                Quantile(ratios, 0.25), Quantile(ratios, 0.75), Mark(median <= 1.1));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc >= 6 && argc <= 10 && std::strcmp(argv[1], "measure") == 0) {
      const int rounds = std::atoi(argv[2]);
      if (rounds < 1) return Usage();
      std::vector<Subject> subjects = {
          {"program", {argv[3]}, {std::string("EVENTS_ENGINE_CONFIG=") + argv[4]}},
          {"bare", {argv[5]}, {}},
      };
      // The Qt peer comes as a pair (its program and the demo file).
      const bool qt = argc >= 8 && std::string(argv[6]).find(".ini") == std::string::npos;
      if (qt) subjects.push_back({"qtform", {argv[6], argv[7]}, {}});
      const int large = qt ? 8 : 6;
      if (argc > large) subjects.push_back({"large", {argv[3]}, {std::string("EVENTS_ENGINE_CONFIG=") + argv[large]}});
      if (qt && argc > large + 1) subjects.push_back({"qtlarge", {argv[6], argv[large + 1]}, {}});
      return Measure(rounds, subjects);
    }
    if (argc == 4 && std::strcmp(argv[1], "report") == 0) return Report(argv[2], argv[3]);
  } catch (const std::exception& e) {
    std::cerr << "startup_bench: " << e.what() << "\n";
    return 1;
  }
  return Usage();
}
