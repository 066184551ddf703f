// The values the data layer hands to its users: a field's value and kind,
// a lookup's list row and other users' changes, as the engine
// reads and writes them. Controls use these names. The two engine headers
// behind them hold plain values and no engine interface, and they are the
// only engine headers the data layer's public headers bring above it.
#pragma once

#include "engine/changes.h"
#include "engine/values.h"

namespace data {

using Value = engine::Value;
using FieldType = engine::FieldType;
// A list row that the engine read along with a record (TTable::LookedUp).
using LookupRow = engine::LookupRow;
using Changes = engine::Changes;

}  // namespace data
