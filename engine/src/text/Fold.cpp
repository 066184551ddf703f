/*
 * Folds the case of UTF-8 text and works out what prefix searches need from the result. Text
 * beyond ASCII goes through UTF-16 and back, because ICU's u_strFoldCase works on UTF-16. Indexes
 * built on events_fold store what foldCase returned, so a change to its results requires
 * rebuilding them.
 */
#include "text/Fold.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <vector>

namespace engine::text {

namespace {

std::u16string toUtf16(std::string_view utf8) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  // The first call only measures and leaves a buffer overflow status, which must be reset because
  // ICU functions do nothing when entered with a failure status.
  u_strFromUTF8WithSub(nullptr, 0, &length, utf8.data(), static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
  std::u16string out(static_cast<std::size_t>(length), u'\0');
  status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(out.data(), length, &length, utf8.data(), static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr,
                       &status);
  return U_SUCCESS(status) ? out : std::u16string();
}

std::string toUtf8(const std::u16string& s) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  u_strToUTF8(nullptr, 0, &length, s.data(), static_cast<int32_t>(s.size()), &status);
  std::string out(static_cast<std::size_t>(length), '\0');
  status = U_ZERO_ERROR;
  u_strToUTF8(out.data(), length, &length, s.data(), static_cast<int32_t>(s.size()), &status);
  return U_SUCCESS(status) ? out : std::string();
}

}  // namespace

std::string foldCase(std::string_view utf8) {
  bool ascii = true;
  for (char c : utf8) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  // Pure ASCII skips ICU, since default folding changes only A to Z there.
  if (ascii) {
    std::string out(utf8);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
  }
  std::u16string src = toUtf16(utf8);
  UErrorCode status = U_ZERO_ERROR;
  // Measured first because folding can change the length: "ß" becomes "ss".
  int32_t length =
      u_strFoldCase(nullptr, 0, src.data(), static_cast<int32_t>(src.size()), U_FOLD_CASE_DEFAULT, &status);
  std::u16string folded(static_cast<std::size_t>(length), u'\0');
  status = U_ZERO_ERROR;
  u_strFoldCase(folded.data(), length, src.data(), static_cast<int32_t>(src.size()), U_FOLD_CASE_DEFAULT, &status);
  return U_SUCCESS(status) ? toUtf8(folded) : std::string(utf8);
}

std::size_t codePointCount(std::string_view utf8) {
  std::size_t n = 0;
  // Continuation bytes have the form 10xxxxxx and are skipped: "é" is C3 A9, and only C3 counts.
  for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

std::optional<std::string> prefixUpperBound(std::string_view prefix) {
  std::vector<UChar32> points;
  for (int32_t i = 0; i < static_cast<int32_t>(prefix.size());) {
    UChar32 c;
    U8_NEXT(prefix.data(), i, static_cast<int32_t>(prefix.size()), c);
    points.push_back(c < 0 ? 0xFFFD : c);
  }
  // "ab" gives "ac". A last code point of U+10FFFF cannot be raised, so it is dropped and the one
  // before it raised; an empty prefix, or one made only of U+10FFFF, has no bound.
  while (!points.empty()) {
    UChar32 last = points.back() + 1;
    if (last == 0xD800) last = 0xE000;  // skip the surrogate range
    if (last <= 0x10FFFF) {
      points.back() = last;
      std::string out;
      for (UChar32 c : points) {
        char buf[4];
        int32_t len = 0;
        U8_APPEND_UNSAFE(buf, len, c);
        out.append(buf, static_cast<std::size_t>(len));
      }
      return out;
    }
    points.pop_back();
  }
  return std::nullopt;
}

}  // namespace engine::text
