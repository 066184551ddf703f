// How messages about a file show its mode and the commands that mend it.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>

namespace engine::files {

// "0640"
inline std::string octalMode(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// A path as one word of a POSIX shell command: single quotes, an inner quote
// as '\''.
inline std::string shellQuoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace engine::files
