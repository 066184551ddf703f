// Conversion of a filter constant, as written, to a field's type.
#pragma once

#include <string>

#include "engine/errors.h"
#include "engine/values.h"

namespace engine::filter {

bool isCharacterType(FieldType t);

// Fails with kFilterType and the text the type calls for ("'x' is not a valid
// integer value", "Type mismatch in expression", ...).
Status convertConstant(const std::string& text, const FieldDef& field, Value& out, Error& err);

// ISO forms; out receives the normalised text.
bool parseIsoDate(const std::string& text, std::string& out);
bool parseIsoTime(const std::string& text, std::string& out);
bool parseIsoDateTime(const std::string& text, std::string& out);

}  // namespace engine::filter
