// The description of a keyset query that both drivers' SQL builders read
// (what to select, from which table, in which order, under which filter), and
// the plain SELECTs they build from it alike: the rows at one end of the
// order, and the rows meeting a condition.
//
// The order is a list of parts, the row identity last, so every row has a
// distinct position; NULL sorts as the smallest value. A step from a position
// becomes SQL differently per driver: SQLite runs single-range seeks one
// after another (sqlite/SqliteKeyset.h), PostgreSQL sends one UNION ALL of
// range scans (pg/PgKeyset.h).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "filter/SqlDialect.h"

namespace engine::common {

struct OrderPart {
  std::string expr;  // SQL expression (quoted column, or a function of one)
  bool descending = false;
  bool notNull = false;  // never NULL (a row identity, a required field): no seek for NULLs
  // Function applied to a bound position value before it is compared
  // (events_fold for a folded part where the server folds both sides alike;
  // empty where the driver folds the value itself).
  std::string wrap{};
  std::string param(const std::string& placeholder) const {
    return wrap.empty() ? placeholder : wrap + "(" + placeholder + ")";
  }
};

// Emits a condition into a statement being built.
using Condition = std::function<void(sql::SqlBuilder&)>;

struct KeysetShape {
  const sql::SqlDialect* dialect = nullptr;
  std::string selectList;
  std::string source;            // quoted table name
  std::vector<OrderPart> parts;  // row identity last
  Condition filter;              // the active filter, or empty
};

// Appends "SELECT ... FROM ... WHERE <filter> AND <condition> ORDER BY
// <order> LIMIT <limit>", leaving out what is empty; backward (`forward`
// false) turns every part's direction round. The dialect writes the LIMIT.
void appendSelect(sql::SqlBuilder& out, const KeysetShape& shape, const Condition& condition,
                  const std::vector<OrderPart>& order, bool forward, int limit);

// The first `limit` rows from one end of the order.
sql::SqlBuilder endQuery(const KeysetShape& shape, bool fromStart, int limit);

// Rows meeting `condition` (emitted by the caller, or empty for every row),
// in the given order.
sql::SqlBuilder conditionQuery(const KeysetShape& shape, const std::vector<OrderPart>& order,
                               const Condition& condition, int limit);

}  // namespace engine::common
