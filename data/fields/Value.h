// The values the data layer hands to its users: a field's value, the kinds
// of field and a lookup's list row, as the engine reads and writes them. Controls use these
// names, so that nothing above the data layer includes the engine's headers.
#pragma once

#include "engine/api.h"

namespace data {

using Value = engine::Value;
using FieldType = engine::FieldType;
// A list row that the engine read along with a record (TTable::LookedUp).
using LookupRow = engine::LookupRow;

}  // namespace data
