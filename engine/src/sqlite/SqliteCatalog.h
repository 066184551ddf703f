// A table's fields, indexes and defaults as SQLite reports them, and the
// mapping between declared column types and field types (engine/README.md).
#pragma once

#include <string>
#include <vector>

#include "engine/errors.h"
#include "engine/values.h"
#include "sqlite/SqliteCore.h"

namespace engine::sqlite {

// How one index orders: per key part the field number, or -1 for an
// expression; foldedField >= 0 when the index is on events_fold(field).
struct IndexOrder {
  std::vector<int> fields;
  std::vector<bool> descending;
  int foldedField = -1;
};

struct Catalog {
  std::string name;  // as stored
  std::vector<FieldDef> fields;
  std::vector<Value> defaults;
  std::vector<IndexDef> indexes;
  std::vector<IndexOrder> orders;  // parallel to indexes
  int rowidField = -1;             // an INTEGER PRIMARY KEY column (rowid alias)
};

FieldDef fieldFromDeclaredType(const std::string& name, const std::string& declaredType);
// Declared type for a new column of this field type.
std::string declaredTypeFor(const FieldDef& field);
bool isInternalTable(const std::string& name);

// The stored name of a user table, matched without regard to case; empty
// when there is none.
Status findTable(Core& core, const std::string& name, std::string& stored, Error& err);
Status readCatalog(Core& core, const std::string& table, Catalog& out, Error& err);

}  // namespace engine::sqlite
