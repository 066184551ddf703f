// New rows for one table, each written with the engine's insert and its
// checks (the demo's data, a benchmark's generated rows).
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/api.h"

namespace admin {

// Throws EngineFailure when the table cannot be opened or a row is refused.
class RowWriter {
 public:
  RowWriter(engine::Connection& connection, const std::string& table);
  // Every field, in table order.
  void insert(const std::vector<engine::Value>& values);
  // The fields named; the others blank. Throws std::runtime_error for a
  // name the table does not have.
  void insertNamed(const std::vector<std::pair<const char*, engine::Value>>& named);

 private:
  std::unique_ptr<engine::Table> table_;
};

}  // namespace admin
