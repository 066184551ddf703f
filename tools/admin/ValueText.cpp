// Conversion between field values and the text of CSV files.
#include "admin/ValueText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "admin/Printable.h"
#include "engine/ascii.h"
#include "engine/hex.h"

namespace admin {
namespace {

using engine::FieldDef;
using engine::FieldType;
using engine::Value;

// Being noreturn, it lets the parsers below use their results straight after the call, and lets
// parseLogical end without a return.
[[noreturn]] void refuse(const FieldDef& field, const std::string& text, const std::string& what) {
  throw std::runtime_error("'" + printableText(text) + "' is not a valid " + what + " for field '" + field.name + "'");
}

std::size_t codePoints(const std::string& s) {
  // Counts the bytes that are not UTF-8 continuation bytes (binary 10xxxxxx). "é" is C3 A9: C3
  // counts, A9 does not, so the result is 1.
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Both limits are inclusive and 64 bits wide, so a parsed value can be compared before it is
// narrowed.
struct Range {
  std::int64_t low, high;
};

Range integerRange(FieldType t) {
  switch (t) {
    case FieldType::Int16:
      return {std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()};
    case FieldType::UInt16:
      return {0, std::numeric_limits<std::uint16_t>::max()};
    default:
      return {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
  }
}

Value parseInteger(const FieldDef& field, const std::string& text) {
  std::string_view digits = text;
  // std::from_chars accepts a leading minus but no plus, so the plus is taken off here.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  std::int64_t v = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  // Form is checked before range. A number too large for 64 bits but made only of digits is still
  // consumed to its end, so it passes this test and gets the range message below; "12x" stops at
  // the x and is refused here.
  if (digits.empty() || ec == std::errc::invalid_argument || end != digits.data() + digits.size())
    refuse(field, text, "integer value");
  Range r = integerRange(field.type);
  // On overflow from_chars leaves v at 0, which would lie within the limits, so the error code has
  // to be tested as well. For an Int16 field, 40000 parses but exceeds 32767.
  if (ec == std::errc::result_out_of_range || v < r.low || v > r.high)
    throw std::runtime_error(printableText(text) + " is not a valid value for field '" + field.name +
                             "'. The allowed range is " + std::to_string(r.low) + " to " + std::to_string(r.high));
  return Value::integer(v);
}

Value parseReal(const FieldDef& field, const std::string& text) {
  double v = 0;
  const char* begin = text.data() + (!text.empty() && text.front() == '+' ? 1 : 0);
  auto [end, ec] = std::from_chars(begin, text.data() + text.size(), v);
  // from_chars also reads "inf" and "nan", which isfinite turns away. The end test refuses
  // trailing text: "1,5" stops at the comma, whatever the locale.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
    refuse(field, text, "floating point value");
  return Value::real(v);
}

// Digits at s[at..at+n) as a number, or -1.
int number(const std::string& s, std::size_t at, std::size_t n) {
  int v = 0;
  if (at + n > s.size()) return -1;
  auto [end, ec] = std::from_chars(s.data() + at, s.data() + at + n, v);
  // The end test demands that all n characters are digits, so "2a" gives -1. The sign test is
  // needed because from_chars would read "-5" as a valid two-character number.
  return (ec == std::errc() && end == s.data() + at + n && s[at] != '-' && s[at] != '+') ? v : -1;
}

bool validDate(const std::string& s, std::size_t at) {
  // The length test comes first, as the separators are read by index. Text after the ten
  // characters is not looked at here; callers check the total length.
  if (s.size() < at + 10 || s[at + 4] != '-' || s[at + 7] != '-') return false;
  int y = number(s, at, 4), m = number(s, at + 5, 2), d = number(s, at + 8, 2);
  // A part that number() could not read is -1 and fails these tests. The month must be known to be
  // 1 to 12 before it is used as an index into kDays.
  if (y < 1 || m < 1 || m > 12 || d < 1) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  // 2024-02-29 passes with 28 + 1 days, while 1900-02-29 fails, since 1900 divides by 100 but not
  // by 400.
  return d <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

bool validTime(const std::string& s, std::size_t at) {
  if (s.size() < at + 8 || s[at + 2] != ':' || s[at + 5] != ':') return false;
  int h = number(s, at, 2), m = number(s, at + 3, 2), sec = number(s, at + 6, 2);
  // The lower bounds catch the -1 of an unreadable part. A leap second such as 23:59:60 is
  // refused.
  return h >= 0 && h <= 23 && m >= 0 && m <= 59 && sec >= 0 && sec <= 59;
}

Value parseLogical(const FieldDef& field, const std::string& text) {
  std::string upper = engine::text::upperAscii(text);
  if (upper == "TRUE" || upper == "1") return Value::integer(1);
  if (upper == "FALSE" || upper == "0") return Value::integer(0);
  refuse(field, text, "boolean value");
}

Value parseBinary(const FieldDef& field, const std::string& text) {
  auto bytes = engine::text::bytesFromHex(text);
  // Quotes just the first 16 characters, so that a long binary value does not fill the message.
  if (!bytes) refuse(field, text.substr(0, 16), "hexadecimal value");
  return Value::blob(engine::Blob{std::move(*bytes)});
}

// to_chars without a precision writes the shortest digits that read back to the same double, for
// example 0.1 and not 0.1000000000000000055.
std::string realText(double v) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string();
}

}  // namespace

std::optional<std::string> valueToText(const FieldDef& field, const Value& value) {
  if (value.isNull()) return std::nullopt;
  // The kind of the stored value decides, not the field's type. Dates and times come out unchanged
  // here because textToValue makes text values of them.
  if (value.isText()) return value.asText();
  if (value.isBlob()) return engine::text::hexText(value.asBlob().bytes);
  if (value.isReal()) return realText(value.asReal());
  // Logical values are held as integers, so only the field's type tells true from the number 1.
  if (field.type == FieldType::Logical) return std::string(value.asInteger() ? "true" : "false");
  return std::to_string(value.asInteger());
}

Value textToValue(const FieldDef& field, const std::string& text) {
  switch (field.type) {
    case FieldType::FixedChar:
    case FieldType::VarChar:
      // The limit counts characters, not bytes: five "é" fit a size of 5 although they take ten
      // bytes. A size of 0 or less means no limit is applied here.
      if (field.size > 0 && codePoints(text) > static_cast<std::size_t>(field.size))
        throw std::runtime_error("The text for field '" + field.name + "' is longer than " +
                                 std::to_string(field.size) + " characters");
      return Value::text(text);
    case FieldType::Memo:
      return Value::text(text);
    case FieldType::Int16:
    case FieldType::Int32:
    case FieldType::UInt16:
      return parseInteger(field, text);
    case FieldType::Float:
    case FieldType::Decimal:
      return parseReal(field, text);
    case FieldType::Date:
      if (text.size() != 10 || !validDate(text, 0)) refuse(field, text, "date (YYYY-MM-DD)");
      return Value::text(text);
    case FieldType::Time:
      if (text.size() != 8 || !validTime(text, 0)) refuse(field, text, "time (HH:MM:SS)");
      return Value::text(text);
    case FieldType::DateTime: {
      // The length is tested first so that text[10] exists. The time part starts at 11, just after
      // the separator.
      if (text.size() != 19 || (text[10] != ' ' && text[10] != 'T') || !validDate(text, 0) || !validTime(text, 11))
        refuse(field, text, "date and time (YYYY-MM-DD HH:MM:SS)");
      std::string normal = text;
      // Both separators are stored as a space, so 2024-05-01T08:30:00 and 2024-05-01 08:30:00
      // become the same text and match the format used on export.
      normal[10] = ' ';
      return Value::text(normal);
    }
    case FieldType::Logical:
      return parseLogical(field, text);
    case FieldType::Binary:
      return parseBinary(field, text);
  }
  // The switch has no default; a field type without a case of its own ends up here.
  throw std::runtime_error("Field '" + field.name + "' has a type that cannot be imported");
}

}  // namespace admin
