// Text of the character, logical, memo and binary kinds.
#include <cctype>

#include "data/base/Errors.h"
#include "data/base/Text.h"
#include "data/fields/FieldKinds.h"
#include "engine/hex.h"

namespace data::fields {

// A null gives empty text, which TField::Parse turns back into null. Whatever is neither null,
// text, integer nor real ends at "(Binary)".
std::string PlainText(const engine::Value& v) {
  if (v.isNull()) return {};
  if (v.isText()) return v.asText();
  if (v.isInteger()) return std::to_string(v.asInteger());
  if (v.isReal()) return PrintG(v.asReal());
  return "(Binary)";
}

std::string StringField::TextOf(const engine::Value& v, bool) const { return PlainText(v); }

engine::Value StringField::Convert(const std::string& text) const {
  // A text longer than Size() raises no error here; it goes through CutToChars. A size of 0 or
  // less means no limit.
  if (Size() > 0) return engine::Value::text(CutToChars(text, static_cast<std::size_t>(Size())));
  return engine::Value::text(text);
}

std::string BooleanField::TextOf(const engine::Value& v, bool) const {
  if (!v.isInteger()) return PlainText(v);
  return v.asInteger() != 0 ? "True" : "False";
}

engine::Value BooleanField::Convert(const std::string& text) const {
  // Any leading part of "True" or "False", in any case.
  auto isLeadingPart = [&text](std::string_view word) {
    // This check also keeps word[i] in range below. `word` must be given in lower case, since only
    // the typed character is lowered.
    if (text.size() > word.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
      // The cast matters for bytes above 127: std::tolower is undefined for negative values other
      // than EOF.
      if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
    }
    return true;
  };
  // "t" and "TRU" give 1, "fal" gives 0, "trues" raises. An empty text would match here as true,
  // but Parse returns null for it before Convert is called.
  if (isLeadingPart("true")) return engine::Value::integer(1);
  if (isLeadingPart("false")) return engine::Value::integer(0);
  raise(EConvertError(Format("'%s' is not a valid boolean value for field '%s'", text.c_str(), FieldName().c_str())));
}

std::string MemoField::TextOf(const engine::Value& v, bool) const { return PlainText(v); }

engine::Value MemoField::Convert(const std::string& text) const { return engine::Value::text(text); }

std::string BinaryField::TextOf(const engine::Value& v, bool display) const {
  if (!v.isBlob()) return PlainText(v);
  if (display) return "(Binary)";
  // The edit text has to be the real bytes, because Convert reads hexadecimal digits back;
  // "(Binary)" would not convert.
  return engine::text::hexText(v.asBlob().bytes, engine::text::HexLetters::Upper);
}

engine::Value BinaryField::Convert(const std::string& text) const {
  auto bytes = engine::text::bytesFromHex(text);
  if (!bytes)
    raise(EConvertError(Format("'%s' is not a valid binary value for field '%s'", text.c_str(), FieldName().c_str())));
  return engine::Value::blob(engine::Blob{std::move(*bytes)});
}

}  // namespace data::fields
