#include "text/Utf8.h"

#include <unicode/utf8.h>

#include <cstdint>

namespace engine::text {

std::string textFault(std::string_view utf8) {
  const auto length = static_cast<int32_t>(utf8.size());
  for (int32_t i = 0; i < length;) {
    const int32_t start = i;
    UChar32 c;
    // ICU's strict decoding: overlong forms, surrogates and code points past
    // U+10FFFF come out negative, like stray or missing continuation bytes.
    U8_NEXT(utf8.data(), i, length, c);
    if (c < 0) return "is not valid UTF-8 (byte " + std::to_string(start + 1) + ")";
    if (c == 0) return "contains a NUL character (byte " + std::to_string(start + 1) + ")";
  }
  return {};
}

}  // namespace engine::text
