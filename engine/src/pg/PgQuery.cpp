/*
 * Builds the SQL text and parameters of queries that read rows in key order: from either end, a
 * step away from a position, by leading key values, or by a free condition. All of them go through
 * select(), which joins the shape's filter with the query's own condition. The two step functions
 * share appendStep and differ only in whether Position carries values or SQL expressions. Nothing
 * is run here.
 */
#include "pg/PgQuery.h"

namespace engine::pg {

namespace {

using Condition = std::function<void(sql::SqlBuilder&)>;

// NULL counts as the smallest value, so it comes first ascending and last descending. PostgreSQL's
// defaults are the other way round, which is why nullable parts spell it out. DESC is written for
// a descending part read forward or an ascending part read backward.
std::string orderBy(const std::vector<QueryPart>& parts, bool forward) {
  if (parts.empty()) return "";
  std::string out = " ORDER BY ";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const bool desc = parts[i].descending == forward;
    out += (i ? ", " : "") + parts[i].expr + (desc ? " DESC" : "");
    if (!parts[i].notNull) out += desc ? " NULLS LAST" : " NULLS FIRST";
  }
  return out;
}

// "SELECT ... FROM ... WHERE filter AND cond ORDER BY ... LIMIT limit".
void select(sql::SqlBuilder& out, const QueryShape& shape, const Condition& condition,
            const std::vector<QueryPart>& order, bool forward, const std::string& limit) {
  out << "SELECT " << shape.selectList << " FROM " << shape.source;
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
  out << orderBy(order, forward) << " LIMIT " << limit;
}

}  // namespace

sql::SqlBuilder endQuery(const QueryShape& shape, bool fromStart, int limit) {
  sql::SqlBuilder out(*shape.dialect);
  const std::string lim = std::to_string(limit);
  select(out, shape, nullptr, shape.parts, fromStart, lim);
  return out;
}

namespace {

// A step's position: values bound as parameters, or expressions the server
// computes (never NULL).
struct Position {
  const std::vector<Value>* values = nullptr;
  const std::vector<std::string>* exprs = nullptr;
  bool isNull(std::size_t i) const { return values && (*values)[i].isNull(); }
  std::string term(sql::SqlBuilder& b, const QueryPart& part, std::size_t i) const {
    return part.param(values ? b.bind((*values)[i]) : (*exprs)[i]);
  }
};

// Equality on the first `count` parts, written so an index serves it.
void equalPosition(sql::SqlBuilder& b, const QueryShape& shape, const Position& position, std::size_t count) {
  for (std::size_t j = 0; j < count; ++j) {
    if (j) b << " AND ";
    if (position.isNull(j))
      b << shape.parts[j].expr << " IS NULL";
    else
      b << shape.parts[j].expr << " = " << position.term(b, shape.parts[j], j);
  }
}

// Appends the step's UNION ALL of range scans; false when no row can follow.
bool appendStep(sql::SqlBuilder& out, const QueryShape& shape, const Position& position, bool forward,
                int limit) {
  const std::string lim = std::to_string(limit);
  int branches = 0;
  auto branch = [&](std::size_t prefix, const Condition& tail) {
    out << (branches++ ? " UNION ALL (" : "(");
    select(out, shape,
           [&](sql::SqlBuilder& b) {
             equalPosition(b, shape, position, prefix);
             if (prefix) b << " AND ";
             tail(b);
           },
           shape.parts, forward, lim);
    out << ")";
  };
  const auto& parts = shape.parts;
  // Runs from the last part to the first, because rows sharing the longest prefix with the
  // position are nearest. Forward from (5, NULL, 9) over ascending k1, k2, id the branches are: k1
  // = 5 AND k2 IS NULL AND id > 9; k1 = 5 AND k2 IS NOT NULL; k1 > 5.
  for (std::size_t level = parts.size(); level-- > 0;) {
    const QueryPart& part = parts[level];
    const bool larger = forward != part.descending;
    if (position.isNull(level)) {
      // Nothing lies below NULL; above it, every value.
      if (larger) branch(level, [&](sql::SqlBuilder& b) { b << part.expr << " IS NOT NULL"; });
      continue;
    }
    // Collapse earlier parts into one row comparison while they move the
    // same way, hold a value, and (moving toward smaller values) cannot hide
    // NULLs that the comparison would skip.
    std::size_t top = level;
    // Going down with k2 nullable, ROW(k1, k2) < ROW(5, 3) is not true for the row (5, NULL),
    // although that row belongs to the step. Such a part may only lead a run, never stand inside
    // one.
    while (top > 0 && parts[top - 1].descending == part.descending && !position.isNull(top - 1) &&
           (larger || parts[top].notNull))
      --top;
    branch(top, [&](sql::SqlBuilder& b) {
      std::string lhs, rhs;
      for (std::size_t i = top; i <= level; ++i) {
        lhs += (i > top ? ", " : "") + parts[i].expr;
        rhs += (i > top ? ", " : "") + position.term(b, parts[i], i);
      }
      if (top < level) {
        lhs = "ROW(" + lhs + ")";
        rhs = "ROW(" + rhs + ")";
      }
      b << lhs << (larger ? " > " : " < ") << rhs;
    });
    // The "<" above passes over rows where the leading part is NULL. They are the lowest, so their
    // branch comes after it.
    if (!larger && !parts[top].notNull)
      branch(top, [&](sql::SqlBuilder& b) { b << parts[top].expr << " IS NULL"; });
    level = top;
  }
  // Each branch has its own limit; without this one, two branches with limit 10 could bring 20
  // rows.
  if (branches > 1) out << " LIMIT " << lim;
  return branches > 0;
}

}  // namespace

sql::SqlBuilder stepQuery(const QueryShape& shape, const std::vector<Value>& position, bool forward,
                          int limit) {
  sql::SqlBuilder out(*shape.dialect);
  if (!appendStep(out, shape, Position{&position, nullptr}, forward, limit)) return sql::SqlBuilder(*shape.dialect);
  return out;
}

sql::SqlBuilder stepQueryFrom(sql::SqlBuilder head, const QueryShape& shape,
                              const std::vector<std::string>& position, bool forward, int limit) {
  // The result needs no check: expressions never count as NULL, so a shape with parts yields at
  // least one branch.
  appendStep(head, shape, Position{nullptr, &position}, forward, limit);
  return head;
}

void appendKeyLookup(sql::SqlBuilder& out, const QueryShape& shape, const std::string& key) {
  const std::vector<std::string> position = {key};
  select(out, shape, [&](sql::SqlBuilder& b) { equalPosition(b, shape, Position{nullptr, &position}, 1); },
         shape.parts, true, "1");
}

sql::SqlBuilder keyQuery(const QueryShape& shape, const std::vector<Value>& key, int limit) {
  sql::SqlBuilder out(*shape.dialect);
  const std::string lim = std::to_string(limit);
  Condition condition;
  // An empty key leaves the condition unset, and the first rows of the whole order come back.
  if (!key.empty()) condition = [&](sql::SqlBuilder& b) { equalPosition(b, shape, Position{&key, nullptr}, key.size()); };
  select(out, shape, condition, shape.parts, true, lim);
  return out;
}

// The order given here replaces shape.parts; an empty one leaves out ORDER BY.
sql::SqlBuilder conditionQuery(const QueryShape& shape, const std::vector<QueryPart>& order,
                               const Condition& condition, int limit) {
  sql::SqlBuilder out(*shape.dialect);
  const std::string lim = std::to_string(limit);
  select(out, shape, condition, order, true, lim);
  return out;
}

}  // namespace engine::pg
