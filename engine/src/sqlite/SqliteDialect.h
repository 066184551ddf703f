// The SQL dialect of the SQLite driver.
#pragma once

#include <string>

#include "filter/SqlDialect.h"

namespace engine::sqlite {

// Placeholders ?, IS for NULL-safe equality, NULL as the smallest value.
class SqliteDialect final : public sql::SqlDialect {
 public:
  std::string placeholder(int) const override { return "?"; }
  std::string nullSafeEqual(const std::string& lhs, const std::string& rhs) const override {
    return lhs + " IS " + rhs;
  }
  // SQLite sorts NULL first ascending and last descending, as wanted.
  std::string orderTerm(const std::string& expr, bool descending, bool) const override {
    return descending ? expr + " DESC" : expr;
  }
  // Bound, and the statement's last parameter, so that a step may lower it
  // between its seeks and the cached statement serves every row count.
  void limit(sql::SqlBuilder& out, int rows) const override;
};

}  // namespace engine::sqlite
