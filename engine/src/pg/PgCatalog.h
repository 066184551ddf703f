// A table's fields, indexes, defaults and row identity as the PostgreSQL
// catalog reports them, and the mapping between column types and field types
// (engine/README.md, "PostgreSQL driver").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/errors.h"
#include "engine/values.h"
#include "pg/PgCore.h"

namespace engine::pg {

// Names the engine gives its own objects in a PostgreSQL database.
inline constexpr const char* kHiddenRowid = "_events_rowid";
inline constexpr const char* kUInt16Domain = "events_uint16";
inline constexpr const char* kPasswordTable = "_events_passwords";

// How one index orders: per key part the field number, or -1 for an
// expression; foldedField >= 0 when the index is on events_fold(field).
struct IndexOrder {
  std::vector<int> fields;
  std::vector<bool> descending;
  int foldedField = -1;
};

// How rows are told apart: the primary key columns, else the hidden identity
// column that tables made by the engine carry, else the row's physical
// address (tables made by other tools without a primary key).
struct RowIdentity {
  std::vector<std::string> exprs;  // SQL expressions, selected first
  std::vector<int> fields;         // field number per expression, -1 when hidden
};

struct Catalog {
  std::string name;  // as stored
  std::uint32_t oid = 0;
  std::vector<FieldDef> fields;
  std::vector<Value> defaults;
  std::vector<bool> foreignCollation;  // text compared under a collation other than "C"
  std::vector<IndexDef> indexes;
  std::vector<IndexOrder> orders;  // parallel to indexes
  RowIdentity identity;
};

FieldDef fieldFromColumnType(const std::string& name, const std::string& type, const std::string& domain);
// Column type for a new column of this field type (text types under "C").
std::string columnTypeFor(const FieldDef& field);
bool isInternalTable(const std::string& name);

// The stored name and oid of a user table, matched without regard to case;
// stored is empty when there is none.
Status findTable(Core& core, const std::string& name, std::string& stored, std::uint32_t& oid, Error& err);

// What opening a table needs to know about it.
struct TableFacts {
  Catalog catalog;  // name empty when there is no such table
  bool canRead = false;
  bool canWrite = false;        // insert, update and delete, on a server that accepts writes
  bool helpersPresent = false;  // events_fold and the unsigned 16-bit domain exist
  bool passwordStore = false;   // the table password store exists
  bool hashesRead = false;      // passwordHashes holds the table's stored hashes
  std::vector<std::string> passwordHashes;
};

// Reads a user table's catalog, this user's rights on it and (when the
// password store is known to exist) its password hashes, in one round trip.
Status readTable(Core& core, const std::string& name, bool passwordStoreKnown, TableFacts& out, Error& err);
// The same for several tables, all in one round trip; out[i] for names[i].
Status readTables(Core& core, const std::vector<std::string>& names, bool passwordStoreKnown,
                  std::vector<TableFacts>& out, Error& err);

}  // namespace engine::pg
