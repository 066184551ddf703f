#include "sqlite/SqliteKeyset.h"

#include <algorithm>

namespace engine::keyset {

namespace {

// Builds "SELECT ... WHERE <filter> AND <conditions> ORDER BY ... LIMIT ?".
class QueryWriter {
 public:
  explicit QueryWriter(const Shape& shape) : shape_(shape), out_(*shape.dialect) {
    out_ << "SELECT " << shape.selectList << " FROM " << shape.source;
    if (shape.filter) {
      condition();
      shape.filter(out_);
    }
  }

  sql::SqlBuilder& condition() {
    out_ << (first_ ? " WHERE " : " AND ");
    first_ = false;
    return out_;
  }

  sql::SqlBuilder finish(const std::vector<OrderPart>& order, bool forward, int limit) {
    for (std::size_t i = 0; i < order.size(); ++i) {
      out_ << (i ? ", " : " ORDER BY ");
      out_ << shape_.dialect->orderTerm(order[i].expr, order[i].descending != !forward);
    }
    out_ << " LIMIT ";
    out_.param(Value::integer(limit));
    return std::move(out_);
  }

  void equalPrefix(const std::vector<Value>& values, std::size_t count) {
    for (std::size_t j = 0; j < count; ++j) {
      sql::SqlBuilder& b = condition();
      b << shape_.dialect->nullSafeEqual(shape_.parts[j].expr, b.bind(values[j]));
    }
  }

 private:
  const Shape& shape_;
  sql::SqlBuilder out_;
  bool first_ = true;
};

// The order from part `from` on. Parts held equal by a seek's condition are
// left out of its ORDER BY: they are the same in every row it reads, and
// SQLite sorts the rows again when an ORDER BY names an expression (a folded
// name) that its condition holds equal, even where the index already gives
// that order.
std::vector<OrderPart> orderFrom(const std::vector<OrderPart>& parts, std::size_t from) {
  return std::vector<OrderPart>(parts.begin() + static_cast<std::ptrdiff_t>(std::min(from, parts.size())),
                                parts.end());
}

}  // namespace

sql::SqlBuilder endQuery(const Shape& shape, bool fromStart, int limit) {
  QueryWriter q(shape);
  return q.finish(shape.parts, fromStart, limit);
}

std::vector<sql::SqlBuilder> stepQueries(const Shape& shape, const std::vector<Value>& position,
                                         bool forward, int limit) {
  std::vector<sql::SqlBuilder> seeks;
  for (std::size_t level = shape.parts.size(); level-- > 0;) {
    const OrderPart& part = shape.parts[level];
    const Value& v = position[level];
    const bool towardLarger = forward != part.descending;
    auto seek = [&](auto&& emitCondition) {
      QueryWriter q(shape);
      q.equalPrefix(position, level);
      emitCondition(q.condition());
      seeks.push_back(q.finish(orderFrom(shape.parts, level), forward, limit));
    };
    if (towardLarger) {
      if (v.isNull())
        seek([&](sql::SqlBuilder& b) { b << part.expr << " IS NOT NULL"; });
      else
        seek([&](sql::SqlBuilder& b) { b << part.expr << " > "; b.param(v); });
    } else if (!v.isNull()) {
      seek([&](sql::SqlBuilder& b) { b << part.expr << " < "; b.param(v); });
      if (!part.notNull) seek([&](sql::SqlBuilder& b) { b << part.expr << " IS NULL"; });
    }
  }
  return seeks;
}

sql::SqlBuilder keyQuery(const Shape& shape, const std::vector<Value>& key, int limit) {
  QueryWriter q(shape);
  q.equalPrefix(key, key.size());
  return q.finish(orderFrom(shape.parts, key.size()), true, limit);
}

sql::SqlBuilder conditionQuery(const Shape& shape, const std::vector<OrderPart>& order,
                               const std::function<void(sql::SqlBuilder&)>& condition, int limit) {
  QueryWriter q(shape);
  condition(q.condition());
  return q.finish(order, true, limit);
}

}  // namespace engine::keyset
