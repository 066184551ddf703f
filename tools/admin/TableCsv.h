// Moving a table's records to and from CSV files (see Csv.h and
// ValueText.h for the file format). The first record names the fields.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "engine/api.h"

namespace admin {

// Writes every record in primary key order (row order when there is none);
// returns the number of records written.
std::int64_t exportCsv(engine::Table& table, std::ostream& out);

// Inserts every record of the file in one transaction: all or none. Columns
// may come in any order and may leave fields out (they get the table's
// defaults). Throws std::runtime_error naming the record's line.
std::int64_t importCsv(engine::Connection& connection, engine::Table& table, std::istream& in);

}  // namespace admin
