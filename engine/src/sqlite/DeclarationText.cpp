/*
 * Takes declared types and index parts apart by moving a position forward through the text and
 * giving up as soon as something does not fit. No function here reports an error: text without a
 * match gives an empty list or string, or, in stripOrderWords, the trimmed part itself. readIndex
 * in the catalog code takes an empty column name to mean an ordinary expression.
 */
#include "sqlite/DeclarationText.h"

#include <climits>

#include "engine/ascii.h"

namespace engine::sqlite {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isWord(char c) { return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

std::size_t skipSpaces(const std::string& s, std::size_t at) {
  while (at < s.size() && isSpace(s[at])) ++at;
  return at;
}

std::string trim(const std::string& s) {
  auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

}  // namespace

std::vector<int> typeSizes(const std::string& afterOpen) {
  std::vector<int> sizes;
  for (std::size_t i = 0; i < afterOpen.size();) {
    if (!isDigit(afterOpen[i])) {
      ++i;
      continue;
    }
    long long n = 0;
    // Once n passes INT_MAX it stops growing, but its digits are still consumed: a very long
    // number cannot overflow and still counts as one size.
    for (; i < afterOpen.size() && isDigit(afterOpen[i]); ++i) n = n > INT_MAX ? n : n * 10 + (afterOpen[i] - '0');
    sizes.push_back(n > INT_MAX ? INT_MAX : static_cast<int>(n));
  }
  return sizes;
}

std::string foldedColumn(const std::string& part) {
  static const std::string kFold = "events_fold";
  std::size_t at = skipSpaces(part, 0);
  // skipSpaces stops at the end of the text, so the subtraction cannot wrap below zero.
  if (part.size() - at < kFold.size() || !text::equalsNoCase(part.substr(at, kFold.size()), kFold)) return "";
  at = skipSpaces(part, at + kFold.size());
  if (at >= part.size() || part[at] != '(') return "";
  at = skipSpaces(part, at + 1);
  if (at >= part.size()) return "";
  std::string column;
  const char open = part[at];
  const char close = open == '"' ? '"' : open == '`' ? '`' : open == '[' ? ']' : 0;
  if (close) {
    // A name with a doubled quote, such as "a""b", ends at the first inner quote; the next
    // character is then not ')' and the part is turned down.
    const std::size_t end = part.find(close, at + 1);
    if (end == std::string::npos || end == at + 1) return "";
    column = part.substr(at + 1, end - at - 1);
    at = end + 1;
  } else {
    const std::size_t start = at;
    while (at < part.size() && isWord(part[at])) ++at;
    if (at == start) return "";
    column = part.substr(start, at - start);
  }
  at = skipSpaces(part, at);
  if (at >= part.size() || part[at] != ')') return "";
  // Whatever follows (ASC, DESC, COLLATE ...) stays on the part's one line.
  if (part.find_first_of("\r\n", at + 1) != std::string::npos) return "";
  return column;
}

std::string stripOrderWords(const std::string& part) {
  std::size_t end = part.size();
  while (end > 0 && isSpace(part[end - 1])) --end;
  for (const char* word : {"ASC", "DESC"}) {
    const std::size_t length = std::char_traits<char>::length(word);
    // The blank before the word is required, so a column named NEVDESC keeps its whole name, while
    // "NEV DESC" is cut at position 3 and gives "NEV".
    if (end <= length || !isSpace(part[end - length - 1]) ||
        !text::equalsNoCase(part.substr(end - length, length), word))
      continue;
    std::size_t start = end - length;
    while (start > 0 && isSpace(part[start - 1])) --start;
    return trim(part.substr(0, start));
  }
  return trim(part);
}

}  // namespace engine::sqlite
