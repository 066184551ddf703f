// Bulk insert into an SQLite table: one INSERT, prepared once (the core
// caches it by its text) and run per record, without reading the written
// row back as Table::insert does.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/bulk_insert.h"
#include "sqlite/SqliteTable.h"

namespace engine::sqlite {

class SqliteBulkInsert final : public BulkInsert {
 public:
  SqliteBulkInsert(SqliteTable& table, std::vector<int> fields) : table_(table), fields_(std::move(fields)) {
    std::string names, marks;
    for (int field : fields_) {
      names += (names.empty() ? "" : ", ") + table_.columns_[static_cast<std::size_t>(field)];
      marks += marks.empty() ? "?" : ", ?";
    }
    sql_ = "INSERT INTO " + table_.quotedName() + " (" + names + ") VALUES (" + marks + ")";
    params_.resize(fields_.size());
  }

  Status add(const std::vector<Value>& values, Error& err) override {
    const int key = table_.catalog().rowidField;
    const bool keyWritten = key >= 0 && std::find(fields_.begin(), fields_.end(), key) != fields_.end();
    if (!table_.checkValues(values, err) ||
        !table_.rowidKeyGiven(keyWritten ? &values[static_cast<std::size_t>(key)] : nullptr, err))
      return Status::Failed;
    for (std::size_t i = 0; i < fields_.size(); ++i) params_[i] = values[static_cast<std::size_t>(fields_[i])];
    if (table_.core()->execute(sql_, params_, err) != Status::Ok) {
      table_.writeFailure(err);
      return Status::Failed;
    }
    return Status::Ok;
  }

  // Every record was written (or refused) by add().
  Status finish(Error&) override { return Status::Ok; }
  std::int64_t refusedRecord() const override { return 0; }

 private:
  SqliteTable& table_;
  std::vector<int> fields_;
  std::string sql_;
  std::vector<Value> params_;
};

Status SqliteTable::startBulkInsert(const std::vector<int>& fields, std::unique_ptr<BulkInsert>& out, Error& err) {
  if (!checkBulkFields(fields, err) || !core()->usable(err)) return Status::Failed;
  out = std::make_unique<SqliteBulkInsert>(*this, fields);
  return Status::Ok;
}

}  // namespace engine::sqlite
