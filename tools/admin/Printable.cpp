/*
 * Copies text in one pass, replacing what could steer a terminal with visible escapes; each step
 * consumes one invalid or control byte, or one whole UTF-8 sequence.
 */
#include "admin/Printable.h"

#include <cstdio>

#include "engine/utf8.h"

namespace admin {

namespace {

std::string escaped(const char* format, unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Expects two or three bytes: E2 80 AE gives 0x2000 | 0 | 0x2E = 0x202E.
unsigned codePointOf(std::string_view sequence) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(sequence[i])); };
  return sequence.size() == 2 ? ((b(0) & 0x1F) << 6) | (b(1) & 0x3F)
                              : ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
}

}  // namespace

std::string printableText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = engine::text::utf8SequenceLength(text, at);
    // Tested first, since a length of 0 would never advance the loop; only one byte is consumed.
    if (length == 0 || lead < 0x20 || lead == 0x7F) {
      out += escaped("\\x%02x", lead);
      ++at;
    } else if (engine::text::isC1Control(text, at)) {
      // The second byte equals the code point here: C2 9B is U+009B.
      out += escaped("\\u%04x", static_cast<unsigned char>(text[at + 1]));
      at += 2;
    } else if (engine::text::isBidiControl(text.substr(at, length))) {
      out += escaped("\\u%04x", codePointOf(text.substr(at, length)));
      at += length;
    } else {
      out.append(text.substr(at, length));
      at += length;
    }
  }
  return out;
}

}  // namespace admin
