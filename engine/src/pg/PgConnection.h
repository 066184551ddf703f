// A connection to one PostgreSQL database: table opening and administration.
#pragma once

#include <map>
#include <memory>

#include "common/ConnectionBase.h"
#include "engine/connection.h"
#include "pg/PgCatalog.h"
#include "pg/PgCore.h"

namespace engine::pg {

class PgConnection final : public common::ConnectionBase {
 public:
  PgConnection(std::shared_ptr<Core> core, std::string database);

  Status openTable(const std::string& name, bool readWrite, const std::vector<std::string>& passwords,
                   std::unique_ptr<Table>& out, Error& err) override;
  Status tableNames(std::vector<std::string>& out, Error& err) override;
  Status createTable(const TableDefinition& definition, Error& err) override;
  // Several tables in one exchange each (PgBatch.cpp).
  Status prepareTables(const std::vector<std::string>& names, Error& err) override;
  Status firstRows(const std::vector<Table*>& tables, std::vector<Row>& rows, std::vector<Status>& found,
                   Error& err) override;
  // Notices from the trigger of each table (PgNotices.h).
  Status watchChanges(ChangeWatch& how, Error& err) override;
  Status takeChanges(Changes& out, ChangeWatch& how, Error& err) override;
  Status recordLocks(std::vector<RecordLock>& out, Error& err) override;
  Status installChangeNotices(std::vector<std::string>& tables, Error& err) override;

 private:
  bool canChangeSchema(Error& err) override { return core_->usable(err); }
  Status existingTable(const std::string& name, std::string& stored, Error& err) override;
  bool indexDdl(const IndexDefinition& definition, const std::string& table, std::string& ddl, Error& err) override;
  void tablesChanged(bool passwordSet) override;
  const sql::SqlDialect& dialect() const override { return core_->dialect(); }
  // The facts about a table, read once per connection and shared by every
  // cursor opened on it; null, with the error set, when they cannot be read.
  const TableFacts* tableFacts(const std::string& name, Error& err);
  // Keeps the facts read for a table (the engine's helpers made on the way
  // where they are missing); a missing table is not kept.
  const TableFacts* keep(const std::string& name, TableFacts facts);
  // After a change of the schema or of a table password.
  void forgetTables() { tables_.clear(); }
  Status passwordHashes(const std::string& table, std::vector<std::string>& out, Error& err) override;
  // The server lets such statements pass with a warning; a transaction its
  // lost session was in must still be ended by the caller.
  bool nothingToDo(bool) const override { return false; }
  Status run(const std::string& sql, const std::vector<Value>& params, const std::string& what, Error& err) override;
  std::shared_ptr<Core> core_;
  std::string database_;
  std::map<std::string, TableFacts> tables_;  // by the name asked for, upper-cased
  TableFacts missing_;                        // the last table asked for and not found
  bool passwordStore_ = false;                // the table password store exists
  bool helpersChecked_ = false;
};

// Creates the engine's helper objects (events_fold, the unsigned 16-bit
// domain) where they are missing and the user may create them. Failed when
// events_fold is missing and the server has no ICU: its own lower() folds
// only ASCII under a "C" collation, so searches of accented text would
// stop ignoring case.
Status ensureHelpers(Core& core, Error& err);
// The same, where a failure only means the helpers stay missing.
void ensureHelpers(Core& core);

}  // namespace engine::pg
