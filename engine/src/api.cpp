#include "engine/api.h"

namespace engine {

const char* fieldTypeName(FieldType t) {
  switch (t) {
    case FieldType::FixedChar: return "fixed character";
    case FieldType::VarChar: return "character";
    case FieldType::Int16: return "16-bit integer";
    case FieldType::Int32: return "32-bit integer";
    case FieldType::UInt16: return "unsigned 16-bit integer";
    case FieldType::Float: return "floating point";
    case FieldType::Decimal: return "fixed-point decimal";
    case FieldType::Date: return "date";
    case FieldType::Time: return "time";
    case FieldType::DateTime: return "date and time";
    case FieldType::Logical: return "logical";
    case FieldType::Memo: return "memo";
    case FieldType::Binary: return "binary";
  }
  return "unknown";
}

}  // namespace engine
