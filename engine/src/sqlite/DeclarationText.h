// Pieces of the SQL text SQLite keeps for a table and its indexes, read by
// plain scans: the catalog is read for every table the program opens, and a
// regular expression costs more to build than these take to run.
#pragma once

#include <string>
#include <vector>

namespace engine::sqlite {

// The unsigned numbers in a declared type's parentheses: "(8, 2)" gives
// {8, 2}. A number beyond int stays at the largest int.
std::vector<int> typeSizes(const std::string& afterOpen);
// The column of an index part on the folded text: `events_fold("NEV") DESC`
// (or `NEV`, [NEV], `NEV` in backquotes) gives "NEV"; empty for any other part.
std::string foldedColumn(const std::string& part);
// An index part without its closing ASC or DESC, trimmed.
std::string stripOrderWords(const std::string& part);

}  // namespace engine::sqlite
