// A parsed filter as an SQL condition with bound parameters.
#pragma once

#include <vector>

#include "filter/FilterAst.h"
#include "filter/SqlDialect.h"

namespace engine::filter {

// Appends the condition, in parentheses, to `out`. `columns` are the SQL
// expressions of the fields (quoted names), by field number.
void emitFilter(const FilterNode& node, const std::vector<std::string>& columns, sql::SqlBuilder& out);

}  // namespace engine::filter
