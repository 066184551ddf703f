// Keyset (seek) queries over an ordered table: no OFFSET, every query starts
// from a key in the order and reads at most `limit` rows through the index.
//
// The order is a list of parts, the row identity last, so every row has a
// distinct position. NULL sorts as the smallest value. A step from a position
// is split into single-range seeks, tried in turn (shown for Next over
// (k1, k2, id)):
//   k1 IS v1 AND k2 IS v2 AND id > v3
//   k1 IS v1 AND k2 > v2           (k2 IS NOT NULL when v2 is NULL)
//   k1 > v1                         (k1 IS NOT NULL when v1 is NULL)
// each ordered by the whole order. Their results, concatenated, are exactly
// the rows that follow the position. Prior mirrors this; there `< v` is
// followed by an `IS NULL` seek, since NULLs come before every value, unless
// the part cannot be NULL.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "filter/SqlDialect.h"

namespace engine::keyset {

struct OrderPart {
  std::string expr;  // SQL expression (quoted column, or a function of one)
  bool descending = false;
  bool notNull = false;  // never NULL (the rowid, a required field): no seek for NULLs
};

struct Shape {
  const sql::SqlDialect* dialect = nullptr;
  std::string selectList;
  std::string source;            // quoted table name
  std::vector<OrderPart> parts;  // row identity last
  // Emits an extra condition (the active filter), or is empty.
  std::function<void(sql::SqlBuilder&)> filter;
};

// Every query's last parameter is its LIMIT, so a caller may lower it.

// The first `limit` rows from one end of the order.
sql::SqlBuilder endQuery(const Shape& shape, bool fromStart, int limit);

// The seeks that, run in turn, give the rows after (forward) or before
// `position` (one value per part), nearest first.
std::vector<sql::SqlBuilder> stepQueries(const Shape& shape, const std::vector<Value>& position,
                                         bool forward, int limit);

// Rows whose leading parts equal `key`, in order.
sql::SqlBuilder keyQuery(const Shape& shape, const std::vector<Value>& key, int limit);

// Rows meeting `condition` (emitted by the caller), in the given order.
sql::SqlBuilder conditionQuery(const Shape& shape, const std::vector<OrderPart>& order,
                               const std::function<void(sql::SqlBuilder&)>& condition, int limit);

}  // namespace engine::keyset
