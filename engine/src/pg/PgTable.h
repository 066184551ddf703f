// One open PostgreSQL table: catalog, keyset cursor queries, writes by row
// identity, and record locks as session-level advisory locks.
#pragma once

#include <memory>
#include <set>

#include "engine/api.h"
#include "filter/FilterAst.h"
#include "pg/PgCatalog.h"
#include "pg/PgCore.h"
#include "pg/PgQuery.h"

namespace engine::pg {

class PgTable final : public Table {
 public:
  PgTable(std::shared_ptr<Core> core, Catalog catalog, bool writable);
  ~PgTable() override;

  const std::string& name() const override { return cat_.name; }
  const std::vector<FieldDef>& fields() const override { return cat_.fields; }
  const std::vector<IndexDef>& indexes() const override { return cat_.indexes; }
  bool writable() const override { return writable_; }

  Status setOrder(int index, Error& err) override;
  Status setFilter(const std::string& expression, bool caseInsensitive, Error& err) override;
  void setFilterActive(bool active) override;

  Status first(Row& out, Error& err) override;
  Status last(Row& out, Error& err) override;
  Status next(const Row& from, Row& out, Error& err) override;
  Status prior(const Row& from, Row& out, Error& err) override;
  Status scan(const Row& from, bool forward, int count, std::vector<Row>& out, Error& err) override;
  Status seekKey(const std::vector<Value>& key, Row& out, Error& err) override;
  Status seekPrefix(int field, const std::string& prefix, Row& out, Error& err) override;
  Status reread(const Row& of, Row& out, Error& err) override;
  Status count(std::int64_t& out, Error& err) override;

  std::vector<Value> blankValues() override { return cat_.defaults; }
  Status insert(const std::vector<Value>& values, Row& written, Error& err) override;
  Status update(const Row& original, const std::vector<Value>& values, Row& written,
                Error& err) override;
  Status remove(const Row& original, Error& err) override;
  Status lock(const Row& row, Error& err) override;
  Status unlock(const Row& row, Error& err) override;

 private:
  // One part of the order: a field (maybe folded) or a row identity column.
  struct Part {
    int field = -1;   // -1: identity column `idSlot`
    int idSlot = -1;
    bool folded = false;
    bool descending = false;
  };
  void rebuildShape();
  QueryPart queryPart(const Part& p) const;
  Status rows(const sql::SqlBuilder& q, std::vector<Row>& out, Error& err);
  Status oneRow(const sql::SqlBuilder& q, Row& out, Error& err);
  Status stepRows(const Row& from, bool forward, int limit, std::vector<Row>& out, Error& err);
  Status readById(const std::vector<Value>& id, bool filtered, Row& out, Error& err);
  void identityCondition(sql::SqlBuilder& b, const std::vector<Value>& id) const;
  bool checkRow(const Row& row, Error& err) const;
  bool checkWritable(Error& err) const;
  bool checkValues(const std::vector<Value>& values, Error& err) const;
  void writeFailure(Error& err) const;
  std::int32_t lockKey(const Row& row) const;

  std::shared_ptr<Core> core_;
  Catalog cat_;
  bool writable_;
  std::string quotedName_;
  std::string returning_;
  std::vector<std::string> columns_;  // per field; COLLATE "C" where the column has another
  std::vector<Part> parts_;
  std::unique_ptr<filter::FilterNode> filter_;
  bool filterActive_ = false;
  QueryShape shape_;
  std::set<std::int32_t> locks_;
};

}  // namespace engine::pg
