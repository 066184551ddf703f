/*
 * Builds the SELECTs that walk an ordered row set by key values instead of row offsets. Each
 * function creates a QueryWriter, which writes the select list and the optional filter, adds
 * conditions, and is finished with the order and limit. Parameters are bound in the order their
 * text appears.
 */
#include "keyset/KeysetQuery.h"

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

  // Writes WHERE the first time and AND afterwards; the caller must then append exactly one
  // condition.
  sql::SqlBuilder& condition() {
    out_ << (first_ ? " WHERE " : " AND ");
    first_ = false;
    return out_;
  }

  sql::SqlBuilder finish(const std::vector<OrderPart>& order, bool forward, int limit) {
    out_ << " ORDER BY ";
    for (std::size_t i = 0; i < order.size(); ++i) {
      if (i) out_ << ", ";
      // Reading backward flips each term: an ascending part becomes descending and the reverse.
      out_ << shape_.dialect->orderTerm(order[i].expr, order[i].descending != !forward);
    }
    out_ << " LIMIT ";
    out_.param(Value::integer(limit));
    // The builder is moved out, so the writer is spent after this call.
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

}  // namespace

sql::SqlBuilder endQuery(const Shape& shape, bool fromStart, int limit) {
  QueryWriter q(shape);
  return q.finish(shape.parts, fromStart, limit);
}

std::vector<sql::SqlBuilder> stepQueries(const Shape& shape, const std::vector<Value>& position,
                                         bool forward, int limit) {
  std::vector<sql::SqlBuilder> seeks;
  // The longest equal prefix comes first, as it holds the nearest rows. From (1, 2) forward over
  // ascending a, b: first a equal to 1 and b > 2, then a > 1.
  for (std::size_t level = shape.parts.size(); level-- > 0;) {
    const OrderPart& part = shape.parts[level];
    const Value& v = position[level];
    const bool towardLarger = forward != part.descending;
    auto seek = [&](auto&& emitCondition) {
      QueryWriter q(shape);
      q.equalPrefix(position, level);
      emitCondition(q.condition());
      seeks.push_back(q.finish(shape.parts, forward, limit));
    };
    if (towardLarger) {
      // NULL sorts smallest, so everything larger than it is simply not NULL. Toward smaller
      // values, NULL rows come last and get their own query; from NULL itself nothing is smaller
      // and the level adds none.
      if (v.isNull())
        seek([&](sql::SqlBuilder& b) { b << part.expr << " IS NOT NULL"; });
      else
        seek([&](sql::SqlBuilder& b) { b << part.expr << " > "; b.param(v); });
    } else if (!v.isNull()) {
      seek([&](sql::SqlBuilder& b) { b << part.expr << " < "; b.param(v); });
      seek([&](sql::SqlBuilder& b) { b << part.expr << " IS NULL"; });
    }
  }
  return seeks;
}

sql::SqlBuilder keyQuery(const Shape& shape, const std::vector<Value>& key, int limit) {
  QueryWriter q(shape);
  q.equalPrefix(key, key.size());
  return q.finish(shape.parts, true, limit);
}

sql::SqlBuilder conditionQuery(const Shape& shape, const std::vector<OrderPart>& order,
                               const std::function<void(sql::SqlBuilder&)>& condition, int limit) {
  QueryWriter q(shape);
  condition(q.condition());
  return q.finish(order, true, limit);
}

}  // namespace engine::keyset
