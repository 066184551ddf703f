// One open SQLite table: catalog, keyset cursor queries, writes by rowid.
#pragma once

#include <memory>
#include <set>

#include "common/TableBase.h"
#include "sqlite/SqliteCatalog.h"
#include "sqlite/SqliteCore.h"
#include "sqlite/SqliteKeyset.h"

namespace engine {
class BulkInsert;  // engine/bulk_insert.h
}  // namespace engine

namespace engine::sqlite {

class SqliteTable final : public common::TableBase<Core, Catalog> {
 public:
  SqliteTable(std::shared_ptr<Core> core, Catalog catalog, bool writable);
  ~SqliteTable() override;

  Status first(Row& out, Error& err) override;
  Status last(Row& out, Error& err) override;
  Status seekKey(const std::vector<Value>& key, Row& out, Error& err) override;
  Status seekPrefix(int field, const std::string& prefix, Row& out, Error& err) override;
  Status count(std::int64_t& out, Error& err) override;

  Status insert(const std::vector<Value>& values, Row& written, Error& err) override;
  Status update(const Row& original, const std::vector<Value>& values, Row& written, Error& err) override;
  Status remove(const Row& original, Error& err) override;
  Status lock(const Row& row, Error& err) override;
  Status unlock(const Row& row, Error& err) override;

  // See Administration::startBulkInsert.
  Status startBulkInsert(const std::vector<int>& fields, std::unique_ptr<BulkInsert>& out, Error& err) override;

 private:
  friend class SqliteBulkInsert;

  // Every order ends in the rowid (field -1).
  void addIdentityParts(std::vector<common::CursorPart>& parts) const override;
  void rebuildShape() override;
  Status rows(const sql::SqlBuilder& q, std::vector<Row>& out, Error& err) override;
  Status stepRows(const Row& from, bool forward, int limit, std::vector<Row>& out, Error& err) override;
  Status readById(const std::vector<Value>& id, bool filtered, Row& out, Error& err) override;
  bool identityFits(const std::vector<Value>& id) const override;
  void writeFailure(Error& err) const;
  // SQLite gives an INTEGER PRIMARY KEY column written NULL (or not written)
  // the next rowid; a required one is refused as any required field is.
  // `key` is the value written to it, null when the column is not written.
  bool rowidKeyGiven(const Value* key, Error& err) const;
  // The same for a record of every field.
  bool rowidKeyGiven(const std::vector<Value>& values, Error& err) const;
  std::string column(int field) const;

  common::KeysetShape shape_;
  std::vector<std::string> columns_;
  std::set<std::uint64_t> locks_;
};

}  // namespace engine::sqlite
