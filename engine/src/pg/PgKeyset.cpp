#include "pg/PgKeyset.h"

namespace engine::pg {

namespace {

using common::appendSelect;
using common::Condition;
using common::KeysetShape;
using common::OrderPart;

// A step's position: values bound as parameters, or expressions the server
// computes (never NULL).
struct Position {
  const std::vector<Value>* values = nullptr;
  const std::vector<std::string>* exprs = nullptr;
  bool isNull(std::size_t i) const { return values && (*values)[i].isNull(); }
  std::string term(sql::SqlBuilder& b, const OrderPart& part, std::size_t i) const {
    return part.param(values ? b.bind((*values)[i]) : (*exprs)[i]);
  }
};

// Equality on the first `count` parts, written so an index serves it.
void equalPosition(sql::SqlBuilder& b, const KeysetShape& shape, const Position& position, std::size_t count) {
  for (std::size_t j = 0; j < count; ++j) {
    if (j) b << " AND ";
    if (position.isNull(j)) b << shape.parts[j].expr << " IS NULL";
    else b << shape.parts[j].expr << " = " << position.term(b, shape.parts[j], j);
  }
}

// Appends the step's UNION ALL of range scans; false when no row can follow.
bool appendStep(sql::SqlBuilder& out, const KeysetShape& shape, const Position& position, bool forward, int limit) {
  int branches = 0;
  auto branch = [&](std::size_t prefix, const Condition& tail) {
    out << (branches++ ? " UNION ALL (" : "(");
    appendSelect(
        out, shape,
        [&](sql::SqlBuilder& b) {
          equalPosition(b, shape, position, prefix);
          if (prefix) b << " AND ";
          tail(b);
        },
        shape.parts, forward, limit);
    out << ")";
  };
  const auto& parts = shape.parts;
  for (std::size_t level = parts.size(); level-- > 0;) {
    const OrderPart& part = parts[level];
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
    if (!larger && !parts[top].notNull) branch(top, [&](sql::SqlBuilder& b) { b << parts[top].expr << " IS NULL"; });
    level = top;
  }
  if (branches > 1) {
    out << " LIMIT ";
    shape.dialect->limit(out, limit);
  }
  return branches > 0;
}

}  // namespace

sql::SqlBuilder stepQuery(const KeysetShape& shape, const std::vector<Value>& position, bool forward, int limit) {
  sql::SqlBuilder out(*shape.dialect);
  if (!appendStep(out, shape, Position{&position, nullptr}, forward, limit)) return sql::SqlBuilder(*shape.dialect);
  return out;
}

sql::SqlBuilder stepQueryFrom(sql::SqlBuilder head, const KeysetShape& shape, const std::vector<std::string>& position,
                              bool forward, int limit) {
  appendStep(head, shape, Position{nullptr, &position}, forward, limit);
  return head;
}

void appendKeyLookup(sql::SqlBuilder& out, const KeysetShape& shape, const std::string& key) {
  const std::vector<std::string> position = {key};
  appendSelect(
      out, shape, [&](sql::SqlBuilder& b) { equalPosition(b, shape, Position{nullptr, &position}, 1); }, shape.parts,
      true, 1);
}

sql::SqlBuilder keyQuery(const KeysetShape& shape, const std::vector<Value>& key, int limit) {
  sql::SqlBuilder out(*shape.dialect);
  Condition condition;
  if (!key.empty())
    condition = [&](sql::SqlBuilder& b) { equalPosition(b, shape, Position{&key, nullptr}, key.size()); };
  appendSelect(out, shape, condition, shape.parts, true, limit);
  return out;
}

}  // namespace engine::pg
