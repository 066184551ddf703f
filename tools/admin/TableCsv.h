// Moving a table's records to and from CSV files (see Csv.h and
// ValueText.h for the file format). The first record names the fields.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <ostream>

#include "engine/api.h"

namespace admin {

// Writes every record in primary key order (row order when there is none);
// returns the number of records written.
std::int64_t exportCsv(engine::Table& table, std::ostream& out);

// Told now and then during an import how many records are done.
using ImportProgress = std::function<void(std::int64_t records)>;
inline constexpr std::int64_t kProgressEvery = 1000;

// Inserts every record of the file in one transaction: all or none, through
// the engine's bulk insert. Columns may come in any order and may leave
// fields out (they get the table's defaults). Every value is checked before
// it is sent. Throws std::runtime_error naming the faulty record's line;
// when the database refuses a record only at the end, the line is found by
// reading the input again (a stream that cannot seek gives no line).
std::int64_t importCsv(engine::Connection& connection, engine::Table& table, std::istream& in,
                       const ImportProgress& progress = {});

// The number of data records (header not counted); reads to the end.
std::int64_t countCsvRecords(std::istream& in);

}  // namespace admin
