// The values the data layer hands to its users: a field's value and the
// kinds of field, as the engine reads and writes them. Controls use these
// names, so that nothing above the data layer includes the engine's headers.
#pragma once

#include "engine/api.h"

namespace data {

using Value = engine::Value;
using FieldType = engine::FieldType;

}  // namespace data
