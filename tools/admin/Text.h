// Small text helpers shared by the admin code (names in schemas and
// configuration files are ASCII).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/ascii.h"

namespace admin {

inline bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

inline std::string_view trim(std::string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

// The index of the field named `name` (without regard to case, as the
// engine matches names), or -1.
template <typename Fields>
int findField(const Fields& fields, std::string_view name) {
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (engine::text::equalsNoCase(fields[i].name, name)) return static_cast<int>(i);
  return -1;
}

}  // namespace admin
