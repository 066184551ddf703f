// Text of the integer, floating-point and fixed-point decimal kinds, in the
// locale's digits, decimal separator and grouping (NumberText).
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "data/base/Errors.h"
#include "data/fields/FieldKinds.h"
#include "data/locale/FormatSettings.h"
#include "data/locale/NumberText.h"

namespace data::fields {
namespace {

struct Range {
  double low, high;
};

Range RangeOf(engine::FieldType type) {
  switch (type) {
    case engine::FieldType::Int16:
      return {-32768.0, 32767.0};
    case engine::FieldType::UInt16:
      return {0.0, 65535.0};
    default:
      return {static_cast<double>(std::numeric_limits<std::int32_t>::min()),
              static_cast<double>(std::numeric_limits<std::int32_t>::max())};
  }
}

}  // namespace

std::string PrintG(double v) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 15);
  return ec == std::errc() ? std::string(buffer, end) : std::string();
}

std::string IntegerField::TextOf(const engine::Value& v, bool /*display*/) const {
  // Integers show as their decimal digits, never grouped: shown text and
  // edit text are the same, and both read back as the value.
  if (v.isInteger()) return FormatInteger(FormatSettings::Current(), v.asInteger());
  return PlainText(v);
}

engine::Value IntegerField::Convert(const std::string& text) const {
  const auto digits = ReadInteger(FormatSettings::Current(), text);
  if (!digits) {
    raise(EConvertError(Format("'%s' is not a valid integer value for field '%s'", text.c_str(), FieldName().c_str())));
  }
  std::int64_t value = 0;
  auto [ptr, ec] = std::from_chars(digits->data(), digits->data() + digits->size(), value);
  const Range range = RangeOf(DataType());
  // Beyond 64 bits the number is still out of range; show it as a double.
  const double shown = ec == std::errc() ? static_cast<double>(value) : std::strtod(digits->c_str(), nullptr);
  if (ec != std::errc() || shown < range.low || shown > range.high) {
    raise(EConvertError(Format("%s is not a valid value for field '%s'. The allowed range is %s to %s",
                               PrintG(shown).c_str(), FieldName().c_str(), PrintG(range.low).c_str(),
                               PrintG(range.high).c_str())));
  }
  return engine::Value::integer(value);
}

std::string NumberField::TextOf(const engine::Value& v, bool display) const {
  if (!v.isReal() && !v.isInteger()) return PlainText(v);
  return FormatReal(FormatSettings::Current(), v.isReal() ? v.asReal() : static_cast<double>(v.asInteger()), display);
}

engine::Value NumberField::Convert(const std::string& text) const {
  const auto value = ParseReal(FormatSettings::Current(), text);
  if (!value) {
    raise(EConvertError(
        Format("'%s' is not a valid floating point value for field '%s'", text.c_str(), FieldName().c_str())));
  }
  return engine::Value::real(*value);
}

}  // namespace data::fields
