// The three ways of reading the same database, each run in a process of its
// own so that its peak memory is its own. Each prints "key value" lines:
// times in microseconds per call, memory in kilobytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace scale {

// Lookups search this many random keys in turn: enough that the pages they
// touch do not all stay in the database's page cache.
inline constexpr std::size_t kLookupKeys = 1024;

struct ProbeArgs {
  std::string database;       // SQLite file (raw and Qt probes)
  std::string alias = "ABI";  // engine alias of the same database (our probe)
  std::int64_t participants = 0;
};

// Our table cursors through the engine library.
int RunOurs(const ProbeArgs& args);
// The incremental search on a copy of the participants without the
// case-insensitive name index (alias of that copy in args.alias).
int RunOursWithoutNameIndex(const ProbeArgs& args);
// The bare keyset queries through the SQLite C API.
int RunRaw(const ProbeArgs& args);
// What a Qt developer would write: SQL table models and widget mappers.
int RunQt(int argc, char** argv, const ProbeArgs& args);

}  // namespace scale
