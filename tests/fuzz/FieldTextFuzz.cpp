// A field's text as the controls show and read it (TField::Parse, TextOf),
// for every field type: any text is taken or refused with a conversion
// message; the text shown for a value taken reads back to the same text,
// and for the exact kinds to the same value.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "FuzzCheck.h"
#include "data/base/Errors.h"
#include "data/fields/Fields.h"

namespace {

using engine::FieldType;

constexpr FieldType kTypes[] = {FieldType::FixedChar, FieldType::VarChar,  FieldType::Int16,   FieldType::Int32,
                                FieldType::UInt16,    FieldType::Float,    FieldType::Decimal, FieldType::Date,
                                FieldType::Time,      FieldType::DateTime, FieldType::Logical, FieldType::Memo,
                                FieldType::Binary};

// Kinds whose text holds the whole value; a floating-point or time value may
// show fewer digits than it was typed with.
bool ShowsWholeValue(FieldType type) {
  return type != FieldType::Float && type != FieldType::Decimal && type != FieldType::Time &&
         type != FieldType::DateTime;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the field's type and, for characters, its size.
  engine::FieldDef def{"MEZO", kTypes[data[0] % std::size(kTypes)]};
  if (def.type == FieldType::FixedChar || def.type == FieldType::VarChar) def.size = 1 + data[0] / 16;
  if (def.type == FieldType::Decimal) def.precision = 18, def.scale = 4;
  const std::unique_ptr<data::TField> field = data::TField::Make(nullptr, 0, def);
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  engine::Value value;
  try {
    value = field->Parse(text);
  } catch (const data::Exception& e) {
    FUZZ_CHECK(!e.Message().empty(), "a refusal says why");
    return 0;
  }
  const std::string display = field->TextOf(value, true);
  const std::string shown = field->TextOf(value, false);
  engine::Value again;
  try {
    again = field->Parse(shown);
  } catch (const data::Exception& e) {
    std::fprintf(stderr, "type %s, shown '%s': %s\n", engine::fieldTypeName(def.type), shown.c_str(),
                 e.Message().c_str());
    FUZZ_CHECK(false, "the text shown for a value reads back");
  }
  FUZZ_CHECK(field->TextOf(again, false) == shown, "the text shown reads back to the same text");
  if (ShowsWholeValue(def.type)) FUZZ_CHECK(again == value, "the text shown reads back to the same value");
  return 0;
}
