/*
 * Compares names and measures text by decoding UTF-8 with ICU, so that lengths count code points
 * and not bytes.
 */
#include "data/base/Text.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace data {

bool SameText(std::string_view a, std::string_view b) {
  const icu::UnicodeString ua =
      icu::UnicodeString::fromUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())));
  const icu::UnicodeString ub =
      icu::UnicodeString::fromUTF8(icu::StringPiece(b.data(), static_cast<int32_t>(b.size())));
  // Full case folding lets lengths differ: "STRASSE" equals "straße".
  return ua.caseCompare(ub, U_FOLD_CASE_DEFAULT) == 0;
}

std::size_t CharCount(std::string_view utf8) {
  std::size_t count = 0;
  int32_t i = 0;
  const auto length = static_cast<int32_t>(utf8.size());
  while (i < length) {
    U8_FWD_1(utf8.data(), i, length);
    ++count;
  }
  return count;
}

std::string CutToChars(std::string_view utf8, std::size_t count) {
  int32_t i = 0;
  const auto length = static_cast<int32_t>(utf8.size());
  // The macro moves i past a whole sequence, so the cut never splits one: "né!" with count 2 keeps
  // three bytes.
  for (std::size_t n = 0; n < count && i < length; ++n) U8_FWD_1(utf8.data(), i, length);
  return std::string(utf8.substr(0, static_cast<std::size_t>(i)));
}

}  // namespace data
