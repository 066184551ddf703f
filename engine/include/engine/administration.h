// What only the admin command (and the tests that build their databases)
// does to a database: table and index creation.
#pragma once

#include <string>
#include <vector>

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

}  // namespace engine
