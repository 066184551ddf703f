// Keyset (seek) queries of the SQLite driver: no OFFSET, every query starts
// from a key in the order and reads at most `limit` rows through the index.
//
// A step from a position is split into single-range seeks, each a statement
// of its own, run in turn (shown for Next over (k1, k2, id)):
//   k1 IS v1 AND k2 IS v2 AND id > v3
//   k1 IS v1 AND k2 > v2           (k2 IS NOT NULL when v2 is NULL)
//   k1 > v1                         (k1 IS NOT NULL when v1 is NULL)
// Their results, concatenated, are exactly the rows that follow the
// position. Prior mirrors this; there `< v` is followed by an `IS NULL` seek,
// since NULLs come before every value, unless the part cannot be NULL.
// Each seek leaves out of its ORDER BY the parts its condition holds equal:
// SQLite sorts the rows again when an ORDER BY names an expression (a folded
// name) that its condition holds equal, even where the index already gives
// that order.
//
// The first rows of the order and condition searches are the shared ones
// (common/KeysetQuery.h). Every query's last parameter is its LIMIT, so a
// caller may lower it.
#pragma once

#include <vector>

#include "common/KeysetQuery.h"

namespace engine::sqlite {

// The seeks that, run in turn, give the rows after (forward) or before
// `position` (one value per part), nearest first.
std::vector<sql::SqlBuilder> stepSeeks(const common::KeysetShape& shape, const std::vector<Value>& position,
                                       bool forward, int limit);

// Rows whose leading parts equal `key` (NULL matching NULL), in order.
sql::SqlBuilder keyQuery(const common::KeysetShape& shape, const std::vector<Value>& key, int limit);

}  // namespace engine::sqlite
