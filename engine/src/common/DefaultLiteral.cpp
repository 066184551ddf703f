/*
 * Scans default texts from left to right by index, without recursion or backtracking, so long
 * values cost no stack. quotedLiteral leaves the text after the closing quote in rest, which
 * castSuffix can then judge.
 */
#include "common/DefaultLiteral.h"

namespace engine::common {

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t digitsFrom(std::string_view text, std::size_t& at) {
  const std::size_t start = at;
  while (at < text.size() && isDigit(text[at])) ++at;
  return at - start;
}
}  // namespace

// "-12.5e3" passes, and so does ".5", since digits after the point make up for none before it;
// "5." and "1e" fail. Text left over at the end also fails.
bool isNumberLiteral(std::string_view text) {
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  const std::size_t whole = digitsFrom(text, at);
  if (at < text.size() && text[at] == '.') {
    ++at;
    if (digitsFrom(text, at) == 0) return false;
  } else if (whole == 0) {
    return false;
  }
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    if (digitsFrom(text, at) == 0) return false;
  }
  return at == text.size();
}

// For 'it''s'::text, value is it's and rest is ::text. On false, rest is unchanged and value may
// hold part of the text.
bool quotedLiteral(std::string_view text, std::string& value, std::string_view& rest) {
  value.clear();
  if (text.empty() || text.front() != '\'') return false;
  for (std::size_t at = 1; at < text.size(); ++at) {
    if (text[at] != '\'') {
      value += text[at];
    } else if (at + 1 < text.size() && text[at + 1] == '\'') {
      value += '\'';
      ++at;
    } else {
      rest = text.substr(at + 1);
      return true;
    }
  }
  return false;
}

bool castSuffix(std::string_view text, std::string_view allowed) {
  if (text.empty()) return true;
  if (text.size() < 3 || text.substr(0, 2) != "::") return false;
  return text.substr(2).find_first_not_of(allowed) == std::string_view::npos;
}

}  // namespace engine::common
