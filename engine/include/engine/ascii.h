// ASCII case rules for names: table, field, index and alias names and
// configuration keys are ASCII, and the engine matches them without regard
// to case. Bytes outside A-Z / a-z are left as they are, whatever the
// process locale, so UTF-8 text passes through unchanged. Public so that
// the admin command matches table, field and alias names exactly as the
// engine does.
#pragma once

#include <string>
#include <string_view>

namespace engine::text {

constexpr char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string upperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = upperAscii(c);
  return out;
}

constexpr bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upperAscii(a[i]) != upperAscii(b[i])) return false;
  return true;
}

}  // namespace engine::text
