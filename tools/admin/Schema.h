// Schema files. Line based; '#' starts a comment line:
//
//   table TRESZTVEVO
//     RAZON integer not null
//     NEV varchar(30)
//     primary key RAZON
//   index TRESZTVEVO_NEV_CI on TRESZTVEVO (NEV) case insensitive
//
// Field lines and the primary key line are indented under their table.
#pragma once

#include <string>
#include <vector>

#include "engine/api.h"

namespace admin {

struct Schema {
  std::vector<engine::TableDefinition> tables;
  std::vector<engine::IndexDefinition> indexes;
};

// Throws std::runtime_error "line N: ..." on the first fault.
Schema parseSchema(const std::string& text);

// Creates the tables, then the indexes, in one transaction.
void applySchema(engine::Connection& connection, const Schema& schema);

// The same inside a transaction the caller holds.
void createSchemaObjects(engine::Connection& connection, const Schema& schema);

}  // namespace admin
