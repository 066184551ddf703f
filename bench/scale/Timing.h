// Timing and reporting for the probes. A probe runs in its own process and
// prints one "key value" line per figure; the report reads them back.
#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace scale {

// Calls in one batch of a probe that moves through rows (steps, searches by
// changing keys): enough rows that every batch holds the mix of the table
// (presentations with and without a presenter, say), and the same number at
// every size and on every side of a comparison.
inline constexpr int kRowsPerBatch = 150;

// Mean time of one call in microseconds: the best of several equal batches,
// so that other work on a shared machine disturbs the figure as little as
// possible, measured for about `budget` seconds.
//
// With `restart`, the probe moves through rows: `restart` (not timed) puts it
// back at the same place before each batch, and a batch is `calls` calls
// (kRowsPerBatch unless the probe needs a longer walk), so every batch times
// the same rows; the other side of a comparison restarts at the same row.
// Without it every call does the same work, and a batch is as many calls as
// take about 5 ms (one call for a slower one).
inline double PerCall(const std::function<void()>& op, const std::function<void()>& restart = {},
                      int calls = kRowsPerBatch) {
  constexpr double budget = 0.2;
  using Clock = std::chrono::steady_clock;
  auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
  auto runBatch = [&](int count) {
    if (restart) restart();
    const auto t0 = Clock::now();
    for (int i = 0; i < count; ++i) op();
    return seconds(Clock::now() - t0);
  };
  // Warm-up (statements prepared, pages cached), which also sizes the batch.
  const double once = runBatch(1);
  int batch = calls;
  if (!restart) batch = static_cast<int>(std::clamp(0.005 / std::max(once, 1e-9), 1.0, double(1 << 20)));
  runBatch(batch);
  double best = 1e300;
  const auto start = Clock::now();
  for (int round = 0; round < 3 || seconds(Clock::now() - start) < budget; ++round)
    best = std::min(best, runBatch(batch) / batch);
  return best * 1e6;
}

// Time of one run of a slow operation, in microseconds.
inline double Once(const std::function<void()>& op) {
  const auto t0 = std::chrono::steady_clock::now();
  op();
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
}

inline void Report(const std::string& key, double value) { std::printf("%s %.6g\n", key.c_str(), value); }

// Kilobytes of `database` resident in this process's mappings of it: pages
// that SQLite maps from the file system's cache, shared with every other
// process and given back under memory pressure. Asked while the database is
// still open; these pages only grow while a probe runs.
inline double MappedKb(const std::string& database) {
  std::error_code error;
  const std::string file = std::filesystem::weakly_canonical(database, error).string();
  double mapped = 0;
  bool inFile = false;
  std::ifstream maps("/proc/self/smaps");
  for (std::string line; std::getline(maps, line);) {
    std::istringstream words(line);
    std::string first;
    if (!(words >> first)) continue;
    if (first.back() != ':') {  // a mapping's first line: range, perms, offset, device, inode, path
      std::string perms, offset, device, inode, path;
      words >> perms >> offset >> device >> inode >> path;
      inFile = !file.empty() && path == file;
    } else if (inFile && first == "Rss:") {
      double kb = 0;
      words >> kb;
      mapped += kb;
    }
  }
  return mapped;
}

// The process's peak resident set in kilobytes, less the database pages it
// had mapped (see MappedKb; reported apart as key + "_mapped"): the peak of
// the process's own memory.
inline void ReportPeakMemory(const std::string& key, double mappedKb) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  Report(key, static_cast<double>(usage.ru_maxrss) - mappedKb);
  Report(key + "_mapped", mappedKb);
}

}  // namespace scale
