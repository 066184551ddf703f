// Runs the probes for each database size in child processes and writes the
// Markdown tables: each figure of ours beside both references, then the
// targets at the largest size.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace scale {

struct ReportArgs {
  std::string dataDir;                                  // holds scale-N.db made by bench_generate
  std::vector<std::int64_t> sizes;                      // participants, smallest first
  std::vector<std::pair<std::string, double>> startup;  // label, milliseconds
  // An engine configuration whose alias PG<N> holds the same data on a
  // PostgreSQL server; empty: PostgreSQL is not measured.
  std::string pgConfig;
};

int WriteReport(const ReportArgs& args, std::ostream& out);

}  // namespace scale
