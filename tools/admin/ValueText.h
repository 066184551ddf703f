// A field value as plain text, by the field's type, for CSV files.
//
//   character, memo        the text itself
//   integers               decimal digits ("+" accepted on input)
//   float, decimal         shortest form that reads back to the same number
//   date, time, date-time  YYYY-MM-DD, HH:MM:SS, YYYY-MM-DD HH:MM:SS
//   logical                true / false (input also 1 / 0, any case)
//   binary                 hexadecimal digits
#pragma once

#include <optional>
#include <string>

#include "engine/api.h"

namespace admin {

// Null values have no text.
std::optional<std::string> valueToText(const engine::FieldDef& field, const engine::Value& value);

// Throws std::runtime_error with a message naming the field when the text
// does not fit the field's type or size.
engine::Value textToValue(const engine::FieldDef& field, const std::string& text);

}  // namespace admin
