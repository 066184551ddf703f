// Text of the character, logical, memo and binary kinds.
#include <cctype>

#include "Errors.h"
#include "FieldKinds.h"
#include "Text.h"

namespace data::fields {

// The common fallback of the TextOf methods, here and for the numeric kinds. Null becomes empty
// text, so the result alone cannot tell a null from an empty string. Reals use '.' here, not the
// user's separator.
std::string PlainText(const engine::Value& v) {
  if (v.isNull()) return {};
  if (v.isText()) return v.asText();
  if (v.isInteger()) return std::to_string(v.asInteger());
  if (v.isReal()) return PrintG(v.asReal());
  return "(Binary)";
}

std::string StringField::TextOf(const engine::Value& v, bool) const { return PlainText(v); }

// A positive Size() is the limit handed to CutToChars, so longer text is shortened instead of
// raising an error. With a size of zero or less the text is kept whole.
engine::Value StringField::Convert(const std::string& text) const {
  if (Size() > 0) return engine::Value::text(CutToChars(text, static_cast<std::size_t>(Size())));
  return engine::Value::text(text);
}

// Any nonzero integer counts as true.
std::string BooleanField::TextOf(const engine::Value& v, bool) const {
  if (!v.isInteger()) return PlainText(v);
  return v.asInteger() != 0 ? "True" : "False";
}

// "T" and "tru" give 1, "fa" gives 0; "truex" is too long and "no" matches neither word. Blanks
// are not trimmed.
engine::Value BooleanField::Convert(const std::string& text) const {
  // Any leading part of "True" or "False", in any case.
  auto isLeadingPart = [&text](std::string_view word) {
    if (text.size() > word.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
      // Only the typed character is folded, so the words passed in must be lower case.
      if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
    }
    return true;
  };
  if (isLeadingPart("true")) return engine::Value::integer(1);
  if (isLeadingPart("false")) return engine::Value::integer(0);
  raise(EConvertError(Format("'%s' is not a valid boolean value for field '%s'", text.c_str(), FieldName().c_str())));
}

std::string MemoField::TextOf(const engine::Value& v, bool) const { return PlainText(v); }

// Unlike StringField, memo text is never cut to a size.
engine::Value MemoField::Convert(const std::string& text) const { return engine::Value::text(text); }

// For display a blob is only a placeholder; otherwise it is written as two upper-case hex digits
// per byte, high half first, which Convert reads back. A byte of 175 becomes "AF".
std::string BinaryField::TextOf(const engine::Value& v, bool display) const {
  if (!v.isBlob()) return PlainText(v);
  if (display) return "(Binary)";
  static const char digits[] = "0123456789ABCDEF";
  std::string hex;
  for (std::uint8_t b : v.asBlob().bytes) {
    hex += digits[b >> 4];
    hex += digits[b & 0x0F];
  }
  return hex;
}

// Reads pairs of hex digits in either case: "1f" gives 1 * 16 + 15 = 31. Empty text gives an empty
// blob, not a null.
engine::Value BinaryField::Convert(const std::string& text) const {
  // Returns -1 for a character that is no hex digit.
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
  };
  engine::Blob blob;
  // An even length is what allows text[i + 1] to be read in the loop; odd text skips the loop and
  // is refused.
  bool valid = text.size() % 2 == 0;
  for (std::size_t i = 0; valid && i < text.size(); i += 2) {
    const int high = nibble(text[i]), low = nibble(text[i + 1]);
    valid = high >= 0 && low >= 0;
    if (valid) blob.bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
  }
  if (!valid) raise(EConvertError(Format("'%s' is not a valid binary value for field '%s'", text.c_str(), FieldName().c_str())));
  return engine::Value::blob(std::move(blob));
}

}  // namespace data::fields
