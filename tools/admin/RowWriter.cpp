/*
 * Opens one table through an engine connection and passes rows to its insert, where a refusal
 * becomes an exception; rows given by field name are first laid out in table order over blank
 * values.
 */
#include <stdexcept>

#include "admin/RowWriter.h"

#include "admin/EngineFailure.h"
#include "admin/Text.h"

namespace admin {

RowWriter::RowWriter(engine::Connection& connection, const std::string& table) {
  engine::Error err;
  check(connection.openTable(table, true, {}, table_, err), err);
}

void RowWriter::insert(const std::vector<engine::Value>& values) {
  engine::Row written;
  engine::Error err;
  check(table_->insert(values, written, err), err);
}

void RowWriter::insertNamed(const std::vector<std::pair<const char*, engine::Value>>& named) {
  std::vector<engine::Value> values = table_->blankValues();
  for (const auto& [name, value] : named) {
    const int at = findField(table_->fields(), name);
    if (at < 0) throw std::runtime_error("Table " + table_->name() + " has no field " + name);
    // A name given twice keeps its later value.
    values[static_cast<std::size_t>(at)] = value;
  }
  insert(values);
}

}  // namespace admin
