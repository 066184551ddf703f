// Hexadecimal text of binary values: two digits per byte, the high half
// first. Reading takes either letter case; writing writes the one asked for.
// Public because a binary value has this one text form wherever it is
// written out: the data layer shows and reads a binary field so, the admin
// command's CSV files hold it, and the PostgreSQL driver exchanges bytea
// with the server in it. Header only, as the program links no engine code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::text {

// The value of one hexadecimal digit, or -1 when `c` is none.
constexpr int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The bytes `digits` write; none when their count is odd or one is not a
// hexadecimal digit. An empty text is no bytes.
inline std::optional<std::vector<std::uint8_t>> bytesFromHex(std::string_view digits) {
  if (digits.size() % 2 != 0) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(digits.size() / 2);
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    const int high = hexDigitValue(digits[i]), low = hexDigitValue(digits[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
  }
  return bytes;
}

enum class HexLetters { Lower, Upper };

// Appends two digits per byte to `out`.
inline void appendHex(std::string& out, const std::vector<std::uint8_t>& bytes,
                      HexLetters letters = HexLetters::Lower) {
  const char* digits = letters == HexLetters::Upper ? "0123456789ABCDEF" : "0123456789abcdef";
  out.reserve(out.size() + 2 * bytes.size());
  for (std::uint8_t b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
}

inline std::string hexText(const std::vector<std::uint8_t>& bytes, HexLetters letters = HexLetters::Lower) {
  std::string out;
  appendHex(out, bytes, letters);
  return out;
}

}  // namespace engine::text
