// A connection to one SQLite database file.
#pragma once

#include <memory>

#include "common/ConnectionBase.h"
#include "engine/connection.h"
#include "sqlite/SqliteCore.h"

namespace engine::sqlite {

class SqliteConnection final : public common::ConnectionBase {
 public:
  explicit SqliteConnection(std::shared_ptr<Core> core);

  Status openTable(const std::string& name, bool readWrite, const std::vector<std::string>& passwords,
                   std::unique_ptr<Table>& out, Error& err) override;
  Status tableNames(std::vector<std::string>& out, Error& err) override;
  Status createTable(const TableDefinition& definition, Error& err) override;
  // SQLite names no table or row that changed: a change of the file's data
  // version by another connection stands for everything.
  Status watchChanges(ChangeWatch& how, Error& err) override;
  Status takeChanges(Changes& out, ChangeWatch& how, Error& err) override;
  Status recordLocks(std::vector<RecordLock>& out, Error& err) override;
  Status installChangeNotices(std::vector<std::string>& tables, Error& err) override {
    tables.clear();
    return core_->usable(err) ? Status::Ok : Status::Failed;
  }

 private:
  bool canChangeSchema(Error& err) override { return core_->usable(err) && checkWritable(err); }
  Status existingTable(const std::string& name, std::string& stored, Error& err) override;
  bool indexDdl(const IndexDefinition& definition, const std::string& table, std::string& ddl, Error& err) override;
  const sql::SqlDialect& dialect() const override { return core_->dialect(); }
  Status passwordHashes(const std::string& table, std::vector<std::string>& out, Error& err) override;
  bool checkWritable(Error& err) const;
  // SQLite refuses a BEGIN inside a transaction and a COMMIT outside one;
  // the engine lets them pass, as the PostgreSQL server does.
  bool nothingToDo(bool beginning) const override {
    return !core_->closed() && beginning == (sqlite3_get_autocommit(core_->db()) == 0);
  }
  Status run(const std::string& sql, const std::vector<Value>& params, const std::string& what, Error& err) override;
  // PRAGMA data_version as last read; it moves only with other
  // connections' commits.
  Status dataVersion(std::int64_t& out, Error& err);
  std::shared_ptr<Core> core_;
  bool watching_ = false;
  std::int64_t dataVersion_ = 0;
};

}  // namespace engine::sqlite
