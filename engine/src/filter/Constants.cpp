/*
 * Turns the constant text of a comparison into a Value that suits the field's type.
 * convertConstant picks a parser by type; each parser returns a bool and hands its result back
 * through a reference, and a refusal becomes a kFilterType error quoting the text. Dates and times
 * are checked against the calendar and the clock but stay text in one fixed layout, so the same
 * moment written in two accepted ways gives the same constant.
 */
#include "filter/Constants.h"

#include <cctype>
#include <charconv>

namespace engine::filter {

namespace {

bool allDigits(const std::string& s, std::size_t from, std::size_t count) {
  if (from + count > s.size()) return false;
  for (std::size_t i = from; i < from + count; ++i)
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

// Call this only after allDigits has accepted the same range: std::stoi throws when it finds no
// number.
int number(const std::string& s, std::size_t from, std::size_t count) { return std::stoi(s.substr(from, count)); }

bool parseInteger(const std::string& text, std::int64_t& out) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  // std::from_chars accepts a minus sign but no plus, so a leading plus is stepped over: "+5"
  // gives 5.
  if (begin != end && *begin == '+') ++begin;
  auto [ptr, ec] = std::from_chars(begin, end, out);
  // The whole text must be used up: "12a" stops after 12 and is refused, and a number too large
  // for 64 bits is refused through ec.
  return begin != end && ec == std::errc() && ptr == end;
}

bool parseFloat(const std::string& text, double& out) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  if (begin != end && *begin == '+') ++begin;
  auto [ptr, ec] = std::from_chars(begin, end, out);
  return begin != end && ec == std::errc() && ptr == end;
}

// Any leading part of "true" or "false", in any case.
bool parseLogical(const std::string& text, std::int64_t& out) {
  // Empty text is a leading part of both words and would otherwise count as true.
  if (text.empty()) return false;
  std::string lower;
  for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (std::string("true").starts_with(lower)) return out = 1, true;
  if (std::string("false").starts_with(lower)) return out = 0, true;
  return false;
}

Status fail(Error& err, const std::string& text) {
  err.set(code::kFilterType, text);
  return Status::Failed;
}

// Dates and times stay text, in their normalised ISO form.
Status convertText(bool (*parse)(const std::string&, std::string&), const std::string& text, const std::string& kind,
                   Value& out, Error& err) {
  std::string normalised;
  if (!parse(text, normalised)) return fail(err, "'" + text + "' is not a valid " + kind);
  out = Value::text(normalised);
  return Status::Ok;
}

}  // namespace

bool isCharacterType(FieldType t) { return t == FieldType::FixedChar || t == FieldType::VarChar; }

bool parseIsoDate(const std::string& text, std::string& out) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !allDigits(text, 0, 4) || !allDigits(text, 5, 2) ||
      !allDigits(text, 8, 2))
    return false;
  int year = number(text, 0, 4), month = number(text, 5, 2), day = number(text, 8, 2);
  // February has 29 here; the leap year test below takes that day away again, so 2023-02-29 fails
  // and 2024-02-29 passes.
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is tested before the day because it indexes kDays.
  if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1]) return false;
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (month == 2 && day == 29 && !leap) return false;
  out = text;
  return true;
}

bool parseIsoTime(const std::string& text, std::string& out) {
  bool withSeconds = text.size() == 8;
  // The length comes first, which keeps the fixed positions read afterwards inside the text.
  if ((text.size() != 5 && !withSeconds) || text[2] != ':' || !allDigits(text, 0, 2) || !allDigits(text, 3, 2))
    return false;
  if (withSeconds && (text[5] != ':' || !allDigits(text, 6, 2))) return false;
  int h = number(text, 0, 2), m = number(text, 3, 2), s = withSeconds ? number(text, 6, 2) : 0;
  if (h > 23 || m > 59 || s > 59) return false;
  auto two = [](int v) { return std::string(1, char('0' + v / 10)) + char('0' + v % 10); };
  out = two(h) + ":" + two(m) + ":" + two(s);
  return true;
}

bool parseIsoDateTime(const std::string& text, std::string& out) {
  std::string date, time = "00:00:00";
  // Text shorter than ten characters reaches parseIsoDate as it is and fails its length test.
  if (!parseIsoDate(text.substr(0, 10), date)) return false;
  if (text.size() > 10) {
    if (text[10] != ' ' && text[10] != 'T') return false;
    // A separator with nothing after it leaves an empty time, which parseIsoTime refuses.
    // "2024-05-01T09:30" becomes "2024-05-01 09:30:00".
    if (!parseIsoTime(text.substr(11), time)) return false;
  }
  out = date + " " + time;
  return true;
}

Status convertConstant(const std::string& text, const FieldDef& field, Value& out, Error& err) {
  const std::string quoted = "'" + text + "'";
  switch (field.type) {
    case FieldType::FixedChar:
    case FieldType::VarChar:
      out = Value::text(text);
      return Status::Ok;
    case FieldType::Int16:
    case FieldType::Int32:
    case FieldType::UInt16: {
      std::int64_t v = 0;
      if (!parseInteger(text, v)) return fail(err, quoted + " is not a valid integer value");
      out = Value::integer(v);
      return Status::Ok;
    }
    case FieldType::Float:
    case FieldType::Decimal: {
      double v = 0;
      if (!parseFloat(text, v)) return fail(err, quoted + " is not a valid floating point value");
      out = Value::real(v);
      return Status::Ok;
    }
    case FieldType::Date:
      return convertText(&parseIsoDate, text, "date", out, err);
    case FieldType::Time:
      return convertText(&parseIsoTime, text, "time", out, err);
    case FieldType::DateTime:
      return convertText(&parseIsoDateTime, text, "date and time", out, err);
    case FieldType::Logical: {
      std::int64_t v = 0;
      if (!parseLogical(text, v)) return fail(err, quoted + " is not a valid boolean value");
      out = Value::integer(v);
      return Status::Ok;
    }
    // Memo and binary fields cannot be compared with a constant, so they leave the switch for the
    // type mismatch error.
    case FieldType::Memo:
    case FieldType::Binary:
      break;
  }
  return fail(err, "Type mismatch in expression");
}

}  // namespace engine::filter
