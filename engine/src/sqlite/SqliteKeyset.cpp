/*
 * Builds the SQL that moves through a keyset order, leaving the caller to run the statements in
 * the order given. stepSeeks splits a step into single-range statements, while keyQuery makes one
 * statement for equal leading parts. Both use equalPrefix for the parts held equal and orderFrom
 * for those left to sort, then hand the pieces to common::appendSelect.
 */
#include "sqlite/SqliteKeyset.h"

#include <algorithm>

namespace engine::sqlite {

namespace {

using common::OrderPart;

// "k1 IS ? AND k2 IS ?" over the first `count` parts.
void equalPrefix(sql::SqlBuilder& b, const common::KeysetShape& shape, const std::vector<Value>& values,
                 std::size_t count) {
  for (std::size_t j = 0; j < count; ++j) {
    if (j) b << " AND ";
    const OrderPart& part = shape.parts[j];
    b << b.dialect().nullSafeEqual(part.expr, part.param(b.bind(values[j])));
  }
}

// The order from part `from` on: the parts before it are held equal.
std::vector<OrderPart> orderFrom(const std::vector<OrderPart>& parts, std::size_t from) {
  // Clamping keeps the iterator within the vector; a `from` at or past the end gives an empty
  // order.
  return std::vector<OrderPart>(parts.begin() + static_cast<std::ptrdiff_t>(std::min(from, parts.size())), parts.end());
}

}  // namespace

std::vector<sql::SqlBuilder> stepSeeks(const common::KeysetShape& shape, const std::vector<Value>& position,
                                       bool forward, int limit) {
  std::vector<sql::SqlBuilder> seeks;
  // The deepest level goes first, since rows sharing the most leading values lie nearest the
  // position; three parts run as 2, 1, 0.
  for (std::size_t level = shape.parts.size(); level-- > 0;) {
    const OrderPart& part = shape.parts[level];
    const Value& v = position[level];
    // Forward over a descending part heads for smaller values, as does backward over an ascending
    // one.
    const bool towardLarger = forward != part.descending;
    auto seek = [&](const char* test, bool bindValue) {
      sql::SqlBuilder q(*shape.dialect);
      common::appendSelect(
          q, shape,
          [&](sql::SqlBuilder& b) {
            equalPrefix(b, shape, position, level);
            if (level) b << " AND ";
            b << part.expr << test;
            if (bindValue) b << part.param(b.bind(v));
          },
          orderFrom(shape.parts, level), forward, limit);
      seeks.push_back(std::move(q));
    };
    // NULL sorts lowest in SQLite, so going down from a NULL adds no seek at this level.
    if (towardLarger) {
      if (v.isNull()) seek(" IS NOT NULL", false);
      else seek(" > ", true);
    } else if (!v.isNull()) {
      seek(" < ", true);
      if (!part.notNull) seek(" IS NULL", false);
    }
  }
  return seeks;
}

sql::SqlBuilder keyQuery(const common::KeysetShape& shape, const std::vector<Value>& key, int limit) {
  sql::SqlBuilder q(*shape.dialect);
  common::Condition condition;
  // An empty key leaves the condition unset, so the query starts at the first row of the order.
  if (!key.empty()) condition = [&](sql::SqlBuilder& b) { equalPrefix(b, shape, key, key.size()); };
  common::appendSelect(q, shape, condition, orderFrom(shape.parts, key.size()), true, limit);
  return q;
}

}  // namespace engine::sqlite
