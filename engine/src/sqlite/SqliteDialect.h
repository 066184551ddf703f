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
  std::string orderTerm(const std::string& expr, bool descending) const override {
    return descending ? expr + " DESC" : expr;
  }
};

}  // namespace engine::sqlite
