#include "admin/Printable.h"

#include <cstdio>

namespace admin {

namespace {

std::string escaped(const char* format, unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The length of the well-formed UTF-8 sequence starting at `at`; 0 if none.
std::size_t sequenceLength(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t length = lead < 0x80                    ? 1
                       : lead >= 0xC2 && lead <= 0xDF ? 2
                       : lead >= 0xE0 && lead <= 0xEF ? 3
                       : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                      : 0;
  if (length == 0 || at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i)
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
  // Overlong forms, surrogates and code points past U+10FFFF.
  if (lead == 0xE0 && byte(at + 1) < 0xA0) return 0;
  if (lead == 0xED && byte(at + 1) >= 0xA0) return 0;
  if (lead == 0xF0 && byte(at + 1) < 0x90) return 0;
  if (lead == 0xF4 && byte(at + 1) >= 0x90) return 0;
  return length;
}

// Marks that reorder the text shown around them (U+202E turns "gpj.exe"
// into what reads as "exe.jpg"): the embeddings, overrides and isolates,
// and the directional marks.
bool isBidiControl(std::string_view sequence) {
  if (sequence.size() == 2) return sequence == "\xD8\x9C";  // U+061C
  if (sequence.size() != 3 || static_cast<unsigned char>(sequence[0]) != 0xE2) return false;
  const auto b1 = static_cast<unsigned char>(sequence[1]), b2 = static_cast<unsigned char>(sequence[2]);
  if (b1 == 0x80) return b2 == 0x8E || b2 == 0x8F || (b2 >= 0xAA && b2 <= 0xAE);  // U+200E/F, U+202A..E
  return b1 == 0x81 && b2 >= 0xA6 && b2 <= 0xA9;                                  // U+2066..9
}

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
    const std::size_t length = sequenceLength(text, at);
    if (length == 0 || lead < 0x20 || lead == 0x7F) {
      out += escaped("\\x%02x", lead);
      ++at;
    } else if (lead == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0) {
      out += escaped("\\u%04x", static_cast<unsigned char>(text[at + 1]));
      at += 2;
    } else if (isBidiControl(text.substr(at, length))) {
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
