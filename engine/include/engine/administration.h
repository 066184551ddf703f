// What only the admin command (and the tests that build their databases)
// does to a database: tables and indexes made and dropped, table passwords,
// change notices for tables made elsewhere, many records loaded at once, and
// a database file made where none exists. The program never asks for it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/bulk_insert.h"
#include "engine/connection.h"
#include "engine/engine.h"
#include "engine/errors.h"
#include "engine/table.h"
#include "engine/values.h"

namespace engine {

struct TableDefinition {
  std::string name;
  std::vector<FieldDef> fields;
  std::vector<std::string> primaryKey;  // empty: none
};

struct IndexDefinition {
  std::string name;
  std::string table;
  std::vector<std::string> fields;
  bool unique = false;
  bool descending = false;
  bool caseInsensitive = false;  // index on the case-folded text of one field
};

// The schema side of one connection (Connection::administration). Names
// must be plain identifiers ([A-Za-z_][A-Za-z0-9_]*), else Failed with
// kBadArgument. Used as the connection is, and only while it lives.
class Administration {
 public:
  virtual ~Administration() = default;

  // Failed with kBadArgument when the table exists or the definition is
  // empty or names an unknown key field.
  virtual Status createTable(const TableDefinition& definition, Error& err) = 0;
  // Failed with kTableNotFound for an unknown table; kBadArgument for an
  // unknown field, or a case-insensitive index on more than one field.
  virtual Status createIndex(const IndexDefinition& definition, Error& err) = 0;
  // Drops the table and forgets its password. Failed with kTableNotFound
  // for an unknown table.
  virtual Status dropTable(const std::string& name, Error& err) = 0;
  // Protects an existing table (kTableNotFound otherwise) with a password,
  // replacing the one it had. An empty password clears the protection.
  virtual Status setTablePassword(const std::string& table, const std::string& password, Error& err) = 0;
  // Makes the tables that other tools may have made, or that an older
  // version made, tell other users of their changes, where they do not yet
  // (PostgreSQL: a trigger per table; SQLite needs none). `tables` lists
  // those given it; cleared first.
  virtual Status installChangeNotices(std::vector<std::string>& tables, Error& err) = 0;

  // Starts a bulk insert (engine/bulk_insert.h) into `table`, opened for
  // writing through this connection, that writes the fields with these
  // numbers, each at most once, none read-only. `out` is emptied first.
  Status startBulkInsert(Table& table, const std::vector<int>& fields, std::unique_ptr<BulkInsert>& out, Error& err) {
    out.reset();
    return table.startBulkInsert(fields, out, err);
  }
};

// The administration of `connection` in `out`; Failed (kBadArgument) when
// its driver has none.
inline Status administrationOf(Connection& connection, Administration*& out, Error& err) {
  out = connection.administration();
  if (out) return Status::Ok;
  err.set(code::kBadArgument, "This database driver cannot change the schema.");
  return Status::Failed;
}

// The engine's own administration (Engine::administration).
class EngineAdministration {
 public:
  virtual ~EngineAdministration() = default;
  // Like Engine::connect, but a file-based database that does not exist yet
  // is created empty first (the folder must exist); a server's database
  // must exist.
  virtual Status connectCreating(const AliasConfig& alias, const Credentials* credentials,
                                 std::unique_ptr<Connection>& out, Error& err) = 0;
};

}  // namespace engine
