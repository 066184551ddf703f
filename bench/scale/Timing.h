// Timing and reporting for the probes. A probe runs in its own process and
// prints one "key value" line per figure; the report reads them back.
#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <functional>
#include <string>

namespace scale {

// Mean time of one call in microseconds: the best of several batches, so
// that other work on a shared machine disturbs the figure as little as
// possible. A batch lasts at least about 5 ms; the whole measure about
// `budget` seconds.
inline double PerCall(const std::function<void()>& op, double budget = 0.2) {
  using Clock = std::chrono::steady_clock;
  auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
  op();  // warm-up: statements prepared, pages cached
  int batch = 1;
  double best = 1e300;
  const auto start = Clock::now();
  for (int round = 0;; ++round) {
    const auto t0 = Clock::now();
    for (int i = 0; i < batch; ++i) op();
    const double took = seconds(Clock::now() - t0);
    best = std::min(best, took / batch);
    if (took < 0.005 && batch < (1 << 20)) batch *= 2;
    if (seconds(Clock::now() - start) > budget && round >= 2) break;
  }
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
