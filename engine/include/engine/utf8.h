// Walking UTF-8 one sequence at a time, for text from outside that is
// shown: a byte that starts no well-formed sequence is the caller's to
// replace. Control characters are the caller's to judge too. Public so that
// the engine (a lock holder's name) and the admin command (text from a file
// echoed on a terminal) judge text from outside by one definition of
// well-formed UTF-8 and of the marks that reorder a line.
#pragma once

#include <cstddef>
#include <string_view>

namespace engine::text {

// The length of the well-formed UTF-8 sequence starting at `at`; 0 if there
// is none (a stray or missing continuation byte, an overlong form, a
// surrogate, a code point past U+10FFFF).
constexpr std::size_t utf8SequenceLength(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  const std::size_t length = lead < 0x80                    ? 1
                             : lead >= 0xC2 && lead <= 0xDF ? 2
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                            : 0;
  if (length == 0 || at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i)
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
  if (lead == 0xE0 && byte(at + 1) < 0xA0) return 0;   // overlong
  if (lead == 0xED && byte(at + 1) >= 0xA0) return 0;  // surrogate
  if (lead == 0xF0 && byte(at + 1) < 0x90) return 0;   // overlong
  if (lead == 0xF4 && byte(at + 1) >= 0x90) return 0;  // past U+10FFFF
  return length;
}

// Whether the well-formed sequence at `at` is a C1 control (U+0080..U+009F).
constexpr bool isC1Control(std::string_view text, std::size_t at) {
  return at + 1 < text.size() && static_cast<unsigned char>(text[at]) == 0xC2 &&
         static_cast<unsigned char>(text[at + 1]) < 0xA0;
}

// Whether a well-formed sequence is a mark that reorders the text shown
// around it (U+202E turns "gpj.exe" into what reads as "exe.jpg"): the
// embeddings, overrides and isolates, and the directional marks.
constexpr bool isBidiControl(std::string_view sequence) {
  if (sequence.size() == 2) return sequence == "\xD8\x9C";  // U+061C
  if (sequence.size() != 3 || static_cast<unsigned char>(sequence[0]) != 0xE2) return false;
  const auto b1 = static_cast<unsigned char>(sequence[1]), b2 = static_cast<unsigned char>(sequence[2]);
  if (b1 == 0x80) return b2 == 0x8E || b2 == 0x8F || (b2 >= 0xAA && b2 <= 0xAE);  // U+200E/F, U+202A..E
  return b1 == 0x81 && b2 >= 0xA6 && b2 <= 0xA9;                                  // U+2066..9
}

}  // namespace engine::text
