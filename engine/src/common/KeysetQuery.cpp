/*
 * Builds a SELECT from a shape in one pass, letting the filter and condition callbacks write their
 * own SQL into the builder. endQuery and conditionQuery differ only in what they pass to
 * appendSelect.
 */
#include "common/KeysetQuery.h"

namespace engine::common {

void appendSelect(sql::SqlBuilder& out, const KeysetShape& shape, const Condition& condition,
                  const std::vector<OrderPart>& order, bool forward, int limit) {
  out << "SELECT " << shape.selectList << " FROM " << shape.source;
  // Becomes AND once a filter is written, so a condition alone still gets WHERE.
  const char* glue = " WHERE ";
  if (shape.filter) {
    out << glue;
    shape.filter(out);
    glue = " AND ";
  }
  if (condition) {
    out << glue;
    condition(out);
  }
  // Comparing the two flags turns the order round: an ascending part read backward gives false ==
  // false, so it is sorted descending.
  for (std::size_t i = 0; i < order.size(); ++i)
    out << (i ? ", " : " ORDER BY ")
        << shape.dialect->orderTerm(order[i].expr, order[i].descending == forward, order[i].notNull);
  out << " LIMIT ";
  shape.dialect->limit(out, limit);
}

sql::SqlBuilder endQuery(const KeysetShape& shape, bool fromStart, int limit) {
  sql::SqlBuilder out(*shape.dialect);
  appendSelect(out, shape, nullptr, shape.parts, fromStart, limit);
  return out;
}

sql::SqlBuilder conditionQuery(const KeysetShape& shape, const std::vector<OrderPart>& order,
                               const Condition& condition, int limit) {
  sql::SqlBuilder out(*shape.dialect);
  appendSelect(out, shape, condition, order, true, limit);
  return out;
}

}  // namespace engine::common
