// What every driver's connection shares: the checks of names and table and
// index descriptions handed to the admin functions (with their messages), the
// table password check, dropping a table, setting its password, creating an
// index, and transactions run through the driver's `run`.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/administration.h"
#include "engine/connection.h"
#include "filter/SqlDialect.h"

namespace engine::common {

// [A-Za-z_][A-Za-z0-9_]*: the names the admin functions accept.
bool isPlainIdentifier(const std::string& name);

// Refuses `name` as a table, field or index name (`what`).
Status badName(Error& err, const std::string& what, const std::string& name);

// The field named `name` without regard to case; null, with the error set,
// when there is none.
const FieldDef* fieldNamed(const std::vector<FieldDef>& fields, const std::string& name, Error& err);

// A new table: a plain name that is not one of the engine's own (`internal`),
// and at least one field.
bool checkNewTable(const TableDefinition& definition, bool internal, Error& err);

// A new index: at least one field, exactly one when case-insensitive.
bool checkIndexFields(const IndexDefinition& definition, Error& err);

// The statements that keep table password hashes, in a driver's dialect.
struct PasswordStatements {
  std::string create;  // makes the table where it is missing
  std::string erase;   // removes a table's hashes (parameter: the table name)
  std::string insert;  // stores one (parameters: the table name, the hash)
};

// The CREATE INDEX statement for `definition` on `table` (its stored name) with
// these fields; `direction` gives what follows each key part (DESC, NULLS
// ...). False, with the error set, when a field is unknown.
bool indexStatement(const IndexDefinition& definition, const std::string& table, const std::vector<FieldDef>& fields,
                    const sql::SqlDialect& dialect, const std::function<std::string(const FieldDef&)>& direction,
                    std::string& ddl, Error& err);

class ConnectionBase : public Connection, public Administration {
 public:
  Administration* administration() final { return this; }
  Status dropTable(const std::string& name, Error& err) final;
  Status setTablePassword(const std::string& table, const std::string& password, Error& err) final;
  Status createIndex(const IndexDefinition& definition, Error& err) final;
  Status begin(Error& err) final;
  Status commit(Error& err) final;
  Status rollback(Error& err) final;
  // Where a catalog costs no round trip (SQLite) nothing is read ahead, and
  // first rows are read one table at a time; a server driver overrides both.
  Status prepareTables(const std::vector<std::string>& names, Error& err) override;
  Status firstRows(const std::vector<Table*>& tables, std::vector<Row>& rows, std::vector<Status>& found,
                   Error& err) override;

 protected:
  explicit ConnectionBase(PasswordStatements passwordSql) : passwordSql_(std::move(passwordSql)) {}

  // Whether the schema may be changed now (the connection is usable and,
  // for a file, writable); false with the error set.
  virtual bool canChangeSchema(Error& err) = 0;
  // The stored name of the table called `name` (without regard to case);
  // kTableNotFound naming the database when there is none.
  virtual Status existingTable(const std::string& name, std::string& stored, Error& err) = 0;
  // The CREATE INDEX statement for a checked definition on the existing
  // table stored as `table`; false, with the error set, when it cannot be
  // made (a field is unknown).
  virtual bool indexDdl(const IndexDefinition& definition, const std::string& table, std::string& ddl, Error& err) = 0;
  // After a table was dropped, a table password set or an index made:
  // drivers that keep facts about tables forget them.
  virtual void tablesChanged(bool /*passwordSet*/) {}
  virtual const sql::SqlDialect& dialect() const = 0;
  // Whether beginning (or, with beginning false, ending) a transaction has
  // nothing to do: one is open already (none is open). A driver whose
  // server lets such a statement pass with nothing done may answer false.
  virtual bool nothingToDo(bool beginning) const = 0;
  // Runs one statement; on failure the error's first text becomes `what`.
  virtual Status run(const std::string& sql, const std::vector<Value>& params, const std::string& what, Error& err) = 0;
  // The password hashes stored for a table (none when the store is missing).
  virtual Status passwordHashes(const std::string& table, std::vector<std::string>& out, Error& err) = 0;

  // Ok when the table has no password or one of `offered` matches it.
  Status checkPassword(const std::string& table, const std::vector<std::string>& offered, Error& err);
  // Replaces the password of an existing table; an empty one removes it.
  Status storePassword(const std::string& table, const std::string& password, Error& err);
  // Forgets the password of a dropped table.
  Status removePassword(const std::string& table, Error& err);

 private:
  PasswordStatements passwordSql_;
};

}  // namespace engine::common
