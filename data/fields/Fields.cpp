/*
 * Holds what the field kinds share and picks the class for each column type. A field keeps no
 * value of its own: reads and writes go to its TTable by column index. Text going in passes
 * through SetText, Parse, the kind's Convert and SetValue; text coming out is made by the kind's
 * TextOf from Value().
 */
#include "data/fields/Fields.h"

#include "data/base/Errors.h"
#include "data/cursor/Table.h"
#include "data/fields/FieldKinds.h"
#include "data/locale/FormatSettings.h"

namespace data {

using engine::FieldType;

// The definition is copied, so the field does not depend on the caller's `def` afterwards. The
// table is a plain pointer that the field does not own.
TField::TField(TTable* table, int index, const engine::FieldDef& def) : table_(table), index_(index), def_(def) {}

bool TField::IsStringKind() const { return def_.type == FieldType::FixedChar || def_.type == FieldType::VarChar; }

TAlignment TField::Alignment() const {
  switch (def_.type) {
    case FieldType::Int16:
    case FieldType::Int32:
    case FieldType::UInt16:
    case FieldType::Float:
    case FieldType::Decimal:
      return TAlignment::Right;
    default:
      return TAlignment::Left;
  }
}

// Judges one key alone, not the text so far: "1-2" passes key by key in an integer field, and the
// conversion decides later. An exponent letter is accepted for Float but not for Decimal.
bool TField::IsValidChar(char32_t c) const {
  const FormatSettings& settings = FormatSettings::Current();
  const bool digit = (c >= U'0' && c <= U'9') || settings.IsLocaleDigit(c);
  const bool sign = c == U'+' || c == U'-';
  const bool separator = c == settings.DecimalSeparator();
  switch (def_.type) {
    case FieldType::Int16:
    case FieldType::Int32:
    case FieldType::UInt16:
      return digit || sign;
    case FieldType::Float:
      return digit || sign || separator || c == U'E' || c == U'e';
    case FieldType::Decimal:
      return digit || sign || separator;
    default:
      return true;
  }
}

bool TField::CanModify() const { return !def_.readOnly && table_ != nullptr && table_->CanModify(); }

const engine::Value& TField::Value() const { return table_->ValueAt(index_); }

engine::Value TField::Parse(const std::string& text) const {
  // Each kind's Convert relies on this test and never sees an empty text from here. A text of
  // blanks is not empty and does reach Convert.
  if (text.empty()) return engine::Value();
  return Convert(text);
}

// The conversion runs before the write, so a text that raises leaves the record's value untouched.
void TField::SetText(const std::string& text) { SetValue(Parse(text)); }

void TField::SetValue(const engine::Value& v) { table_->SetValueAt(index_, v); }

std::unique_ptr<TField> TField::Make(TTable* table, int index, const engine::FieldDef& def) {
  switch (def.type) {
    case FieldType::FixedChar:
    case FieldType::VarChar:
      return std::make_unique<fields::StringField>(table, index, def);
    case FieldType::Int16:
    case FieldType::Int32:
    case FieldType::UInt16:
      return std::make_unique<fields::IntegerField>(table, index, def);
    case FieldType::Float:
    case FieldType::Decimal:
      return std::make_unique<fields::NumberField>(table, index, def);
    case FieldType::Date:
      return std::make_unique<fields::DateField>(table, index, def);
    case FieldType::Time:
      return std::make_unique<fields::TimeField>(table, index, def);
    case FieldType::DateTime:
      return std::make_unique<fields::DateTimeField>(table, index, def);
    case FieldType::Logical:
      return std::make_unique<fields::BooleanField>(table, index, def);
    case FieldType::Memo:
      return std::make_unique<fields::MemoField>(table, index, def);
    case FieldType::Binary:
      return std::make_unique<fields::BinaryField>(table, index, def);
  }
  // A type that matches no case above is handled as a memo: plain text out, and text stored as
  // typed.
  return std::make_unique<fields::MemoField>(table, index, def);
}

}  // namespace data
