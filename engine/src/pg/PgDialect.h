// The SQL dialect of the PostgreSQL driver.
#pragma once

#include <string>

#include "filter/SqlDialect.h"

namespace engine::pg {

// Placeholders $n, IS NOT DISTINCT FROM, NULL as the smallest value.
class PgDialect final : public sql::SqlDialect {
 public:
  std::string placeholder(int number) const override {
    std::string text = "$";  // appended, not "$" + ..., which trips a GCC 12 -Wrestrict false alarm
    text += std::to_string(number);
    return text;
  }
  std::string nullSafeEqual(const std::string& lhs, const std::string& rhs) const override {
    return lhs + " IS NOT DISTINCT FROM " + rhs;
  }
  // A part that is never NULL keeps the default placement, so that an index
  // built without NULLS FIRST/LAST serves the order.
  std::string orderTerm(const std::string& expr, bool descending, bool notNull) const override {
    if (notNull) return descending ? expr + " DESC" : expr;
    return descending ? expr + " DESC NULLS LAST" : expr + " NULLS FIRST";
  }
  // Written into the text: each statement is planned once for its row count
  // and the session reuses that plan.
  void limit(sql::SqlBuilder& out, int rows) const override { out << std::to_string(rows); }
};

}  // namespace engine::pg
