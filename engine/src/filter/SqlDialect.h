// What differs between the SQL of the drivers: parameter placeholders, NULL-
// safe equality, identifier quoting, NULL placement in ORDER BY, how a LIMIT
// is written. Filters and the shared keyset SELECTs are built through it, so
// every driver shares them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/values.h"

namespace engine::sql {

class SqlBuilder;

class SqlDialect {
 public:
  virtual ~SqlDialect() = default;
  // Placeholder for the parameter with this 1-based number.
  virtual std::string placeholder(int number) const = 0;
  // "a IS b" in SQLite; equality that treats two NULLs as equal.
  virtual std::string nullSafeEqual(const std::string& lhs, const std::string& rhs) const = 0;
  // ORDER BY term; NULL always sorts as the smallest value (`notNull`: the
  // expression is never NULL).
  virtual std::string orderTerm(const std::string& expr, bool descending, bool notNull) const = 0;
  // Writes the row count of a LIMIT clause.
  virtual void limit(SqlBuilder& out, int rows) const = 0;
  virtual std::string foldFunction() const { return "events_fold"; }
  std::string quoteIdentifier(std::string_view name) const;
};

// SQL text with its bound parameters, built left to right.
class SqlBuilder {
 public:
  explicit SqlBuilder(const SqlDialect& dialect) : dialect_(&dialect) {}
  SqlBuilder& operator<<(std::string_view text) {
    sql_ += text;
    return *this;
  }
  SqlBuilder& param(Value v) {
    sql_ += bind(std::move(v));
    return *this;
  }
  // Binds a parameter and returns its placeholder, for the caller to place.
  std::string bind(Value v) {
    params_.push_back(std::move(v));
    return dialect_->placeholder(static_cast<int>(params_.size()));
  }
  const SqlDialect& dialect() const { return *dialect_; }
  const std::string& sql() const { return sql_; }
  const std::vector<Value>& params() const { return params_; }
  std::vector<Value>& params() { return params_; }

 private:
  const SqlDialect* dialect_;
  std::string sql_;
  std::vector<Value> params_;
};

}  // namespace engine::sql
