// The demo database: its schema (tools/schema/events.schema) and its
// Hungarian data.
#pragma once

#include <string>
#include <vector>

#include "engine/api.h"

namespace admin {

// The demo database's schema file, as compiled in.
const char* demoSchemaText();

// The demo schema and its data, in one transaction. Refuses when the
// database already holds one of the demo tables.
void buildDemo(engine::Connection& connection);

// Names of the demo tables, in creation order.
const std::vector<std::string>& demoTableNames();

}  // namespace admin
