// Text of the integer, floating-point and fixed-point decimal kinds.
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "Errors.h"
#include "FieldKinds.h"
#include "FormatSettings.h"

namespace data::fields {
namespace {

// Inclusive bounds. Doubles hold the 16-bit and 32-bit limits exactly, so the comparison in
// IntegerField::Convert loses nothing at the edges.
struct Range {
  double low, high;
};

Range RangeOf(engine::FieldType type) {
  switch (type) {
    case engine::FieldType::Int16: return {-32768.0, 32767.0};
    case engine::FieldType::UInt16: return {0.0, 65535.0};
    // Every other type gets the signed 32-bit range.
    default:
      return {static_cast<double>(std::numeric_limits<std::int32_t>::min()),
              static_cast<double>(std::numeric_limits<std::int32_t>::max())};
  }
}

// Strips spaces only; a tab stays and makes the conversions below fail.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// An optional sign followed by at least one digit, nothing else.
bool IsIntegerText(std::string_view s) {
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

// At most 15 significant digits, with '.' as the point whatever the locale. This hides binary
// rounding noise: 0.1 + 0.2 prints as "0.3", and 1e20 as "1e+20".
std::string PrintG(double v) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 15);
  return ec == std::errc() ? std::string(buffer, end) : std::string();
}

// Values that are not integers, null among them, are left to PlainText.
std::string IntegerField::TextOf(const engine::Value& v, bool) const {
  if (v.isInteger()) return std::to_string(v.asInteger());
  return PlainText(v);
}

// Checks the form first and the range second, so that each failure gets its own message. The form
// check also guarantees a non-empty view for the front() call that follows.
engine::Value IntegerField::Convert(const std::string& text) const {
  const std::string_view digits = TrimBlanks(text);
  if (!IsIntegerText(digits)) {
    raise(EConvertError(
        Format("'%s' is not a valid integer value for field '%s'", text.c_str(), FieldName().c_str())));
  }
  // from_chars accepts a leading '-' but not a '+', so the plus has to go.
  const std::string_view unsigned_digits = digits.front() == '+' ? digits.substr(1) : digits;
  std::int64_t value = 0;
  auto [ptr, ec] = std::from_chars(unsigned_digits.data(), unsigned_digits.data() + unsigned_digits.size(), value);
  const Range range = RangeOf(DataType());
  // Beyond 64 bits the number is still out of range; show it as a double.
  const double shown = ec == std::errc() ? static_cast<double>(value) : std::strtod(std::string(digits).c_str(), nullptr);
  // On overflow value is still 0 and would pass a range test of its own, hence the check of ec.
  // "99999999999999999999" is reported as 1e+20.
  if (ec != std::errc() || shown < range.low || shown > range.high) {
    raise(EConvertError(Format("%s is not a valid value for field '%s'. The allowed range is %s to %s",
                               PrintG(shown).c_str(), FieldName().c_str(), PrintG(range.low).c_str(),
                               PrintG(range.high).c_str())));
  }
  return engine::Value::integer(value);
}

// Integers go through double as well, so both kinds print in the same form. The point is then
// replaced by the user's separator, the reverse of what Convert does.
std::string NumberField::TextOf(const engine::Value& v, bool) const {
  if (!v.isReal() && !v.isInteger()) return PlainText(v);
  std::string text = PrintG(v.isReal() ? v.asReal() : static_cast<double>(v.asInteger()));
  for (char& c : text) {
    if (c == '.') c = FormatSettings::Current().DecimalSeparator;
  }
  return text;
}

// With ',' as separator "1,5" becomes "1.5" and gives 1.5, while a typed "1.5" is refused rather
// than read with another meaning.
engine::Value NumberField::Convert(const std::string& text) const {
  const char separator = FormatSettings::Current().DecimalSeparator;
  auto fail = [&]() {
    raise(EConvertError(Format("'%s' is not a valid floating point value for field '%s'", text.c_str(),
                               FieldName().c_str())));
  };
  // Only digits, signs, exponent letters and the user's decimal separator;
  // the separator becomes the "C" point for the conversion.
  std::string plain(TrimBlanks(text));
  // The separator is tested first, so a '.' passes when it is itself the separator. Limiting the
  // letters to e and E also keeps out "inf" and "nan", which from_chars would accept.
  for (char& c : plain) {
    if (c == separator) c = '.';
    else if (c == '.' || !((c >= '0' && c <= '9') || c == '+' || c == '-' || c == 'e' || c == 'E')) fail();
  }
  std::string_view number(plain);
  // from_chars takes no leading '+'. Once it is removed, "+-5" would read as -5, so a minus after
  // it is refused.
  if (!number.empty() && number.front() == '+') {
    number.remove_prefix(1);
    if (!number.empty() && number.front() == '-') fail();
  }
  double value = 0;
  auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  // The allowed characters can still be in a wrong order: "1-2" stops at the second sign and fails
  // on ptr. Numbers beyond the range of a double fail on ec.
  if (number.empty() || ec != std::errc() || ptr != number.data() + number.size()) fail();
  return engine::Value::real(value);
}

}  // namespace data::fields
