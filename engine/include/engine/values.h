// Field types, values and rows: what a table holds and how a record read
// from it is carried.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

// Field types and values.
//
// How each type is carried in a Value:
//   FixedChar, VarChar, Memo      -> Text (UTF-8)
//   Int16, Int32, UInt16, Logical -> Integer (Logical: 0 or 1)
//   Float, Decimal                -> Real
//   Date                          -> Text "YYYY-MM-DD"
//   Time                          -> Text "HH:MM:SS"
//   DateTime                      -> Text "YYYY-MM-DD HH:MM:SS"
//   Binary                        -> Blob
// A null value is Null whatever the type.
enum class FieldType : std::uint8_t {
  FixedChar,
  VarChar,
  Int16,
  Int32,
  UInt16,
  Float,
  Decimal,
  Date,
  Time,
  DateTime,
  Logical,
  Memo,
  Binary,
};

inline const char* fieldTypeName(FieldType t) {
  switch (t) {
    case FieldType::FixedChar:
      return "fixed character";
    case FieldType::VarChar:
      return "character";
    case FieldType::Int16:
      return "16-bit integer";
    case FieldType::Int32:
      return "32-bit integer";
    case FieldType::UInt16:
      return "unsigned 16-bit integer";
    case FieldType::Float:
      return "floating point";
    case FieldType::Decimal:
      return "fixed-point decimal";
    case FieldType::Date:
      return "date";
    case FieldType::Time:
      return "time";
    case FieldType::DateTime:
      return "date and time";
    case FieldType::Logical:
      return "logical";
    case FieldType::Memo:
      return "memo";
    case FieldType::Binary:
      return "binary";
  }
  return "unknown";
}

struct Blob {
  std::vector<std::uint8_t> bytes;
  bool operator==(const Blob&) const = default;
};

class Value {
 public:
  Value() = default;
  static Value integer(std::int64_t v) { return Value(Storage(v)); }
  static Value real(double v) { return Value(Storage(v)); }
  static Value text(std::string v) { return Value(Storage(std::move(v))); }
  static Value blob(Blob v) { return Value(Storage(std::move(v))); }

  bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
  bool isInteger() const { return std::holds_alternative<std::int64_t>(v_); }
  bool isReal() const { return std::holds_alternative<double>(v_); }
  bool isText() const { return std::holds_alternative<std::string>(v_); }
  bool isBlob() const { return std::holds_alternative<Blob>(v_); }

  std::int64_t asInteger() const { return std::get<std::int64_t>(v_); }
  double asReal() const { return std::get<double>(v_); }
  const std::string& asText() const { return std::get<std::string>(v_); }
  const Blob& asBlob() const { return std::get<Blob>(v_); }

  bool operator==(const Value&) const = default;

 private:
  using Storage = std::variant<std::monostate, std::int64_t, double, std::string, Blob>;
  explicit Value(Storage s) : v_(std::move(s)) {}
  Storage v_;
};

struct FieldDef {
  std::string name;  // as the table gives it
  FieldType type = FieldType::VarChar;
  int size = 0;           // characters for FixedChar/VarChar, 0 otherwise
  int precision = 0;      // Decimal only
  int scale = 0;          // Decimal only
  bool required = false;  // NOT NULL
  bool readOnly = false;  // computed / generated columns
};

struct IndexDef {
  std::string name;
  std::vector<std::string> fields;  // field names; an expression part is given by its text
  bool primary = false;
  bool unique = false;
  bool descending = false;       // any part descending
  bool expression = false;       // any part built on an expression
  bool caseInsensitive = false;  // single-part index on the folded text of fields[0]
};

// The row of a list table that a lookup found for a record (see
// Table::setLookups), read together with the record.
struct LookupRow {
  bool read = false;              // false: not read with the record; the caller searches itself
  bool found = false;             // read, and the list table holds a row for the key
  std::vector<Value> id, values;  // that row, as the list table reads it
};

// A record as read from a table: its identity (opaque to callers, used to find
// it again) and its values in field order; with the rows of its lookups when
// the table has some.
struct Row {
  std::vector<Value> id;
  std::vector<Value> values;
  std::vector<LookupRow> lookups;
};

}  // namespace engine
