// The text of a stored window description: components, settings, values.
#include <cctype>
#include <sstream>

#include "data/base/Component.h"
#include "ui/DescriptionReader.h"
#include "ui/Windows1250.h"

namespace ui {

// Must not return: Fail() is declared [[noreturn]] on the strength of it, and ParseString ends in
// such a call with no return after it.
void FailReading(int line, const std::string& what) {
  data::raise(EReadError(data::Format("Error reading window description, line %d: %s", line, what.c_str())));
}

namespace {

[[noreturn]] void Fail(int line, const std::string& what) { FailReading(line, what); }

// The carriage return is among the trimmed characters, so text with CRLF line ends reads the same.
// The early return keeps npos out of substr, which would throw for a blank line.
std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

bool IsIdentifier(const std::string& s, bool dotted = false) {
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  for (char c : s) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || (dotted && c == '.'))) return false;
  }
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "..." with \xHH, \\ and \" escapes; the bytes are Windows-1250.
std::string ParseString(const std::string& text, int line) {
  // The size test rejects a lone quote, which would otherwise pass as its own closing quote.
  if (text.size() < 2 || text.back() != '"') Fail(line, "unterminated string " + text);
  std::string bytes;
  for (size_t i = 1; i + 1 < text.size(); ++i) {
    char c = text[i];
    if (c == '"') Fail(line, "unescaped '\"' in string " + text);
    if (c != '\\') {
      bytes += c;
      continue;
    }
    // At least one character must lie between the backslash and the closing quote; in "a\" the
    // backslash would escape the closing quote itself.
    if (i + 2 >= text.size()) Fail(line, "bad escape in string " + text);
    const char e = text[++i];
    if (e == '\\' || e == '"') {
      bytes += e;
    } else if (e == 'x' && i + 3 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
      // For \x41 this is 4 * 16 + 1 = 65, the letter A. Here i stands on the x; two more steps
      // bring it to the last digit, and the loop moves on from there.
      bytes += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      Fail(line, "bad escape in string " + text);
    }
  }
  try {
    return Windows1250ToUtf8(bytes);
  } catch (const data::Exception& e) {
    Fail(line, e.Message());
  }
}

SettingValue ParseValue(const std::string& text, int line) {
  SettingValue v;
  if (text.empty()) Fail(line, "missing value");
  if (text[0] == '"') {
    v.kind = SettingValue::Kind::String;
    v.text = ParseString(text, line);
  } else if (text == "True" || text == "False") {
    // Tested before the identifier case, which would take both words as well. The match is exact:
    // true in lower case becomes an identifier.
    v.kind = SettingValue::Kind::Boolean;
    v.boolean = text == "True";
  } else if (text[0] == '[') {
    // A set is handed over as an identifier: its members in brackets, comma-separated.
    if (text.back() != ']') Fail(line, "unterminated set " + text);
    std::string members;
    std::stringstream in(text.substr(1, text.size() - 2));
    for (std::string m; std::getline(in, m, ',');) {
      m = Trim(m);
      // Lets [ ] through as an empty set; an empty member between two others, as in [a,,b], fails
      // the test below.
      if (m.empty() && members.empty() && in.eof()) break;
      if (!IsIdentifier(m)) Fail(line, "bad set " + text);
      members += (members.empty() ? "" : ",") + m;
    }
    v.kind = SettingValue::Kind::Identifier;
    v.text = "[" + members + "]";
  } else if (IsIdentifier(text)) {
    v.kind = SettingValue::Kind::Identifier;
    v.text = text;
  } else {
    size_t used = 0;
    try {
      // stoll stops at the first character it cannot use: for 12x, used is 2 and the size 3, so
      // the value is refused. An overflow throws and leaves used at 0, which never equals the size
      // of this non-empty text.
      v.integer = std::stoll(text, &used, 10);
    } catch (const std::exception&) {
      used = 0;
    }
    if (used != text.size() || !(std::isdigit(static_cast<unsigned char>(text.back()))))
      Fail(line, "bad value " + text);
    v.kind = SettingValue::Kind::Integer;
  }
  return v;
}

}  // namespace

std::vector<DescriptionEntry> ParseDescription(const std::string& text) {
  std::vector<DescriptionEntry> entries;
  std::istringstream in(text);
  int lineNo = 0;
  for (std::string raw; std::getline(in, raw);) {
    ++lineNo;
    const std::string line = Trim(raw);
    // Skipped lines are already counted, so the numbers in messages match the text. A # starts a
    // comment only at the beginning of a line.
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      std::istringstream head(line.substr(1, line.size() - 1));
      std::string className, name, rest;
      head >> className >> name;
      std::getline(head, rest);
      // The bracket must touch the name: in [TLabel Title ] the word read is Title without it, and
      // the line is refused.
      if (line.back() != ']' || !name.ends_with(']') || !Trim(rest).empty())
        Fail(lineNo, "expected [Class Name], found " + line);
      name.pop_back();
      if (!IsIdentifier(className) || !IsIdentifier(name)) Fail(lineNo, "bad class or component name in " + line);
      entries.push_back({lineNo, className, name, {}});
      continue;
    }
    const auto eq = line.find('=');
    // The first = divides the line, so a string value may contain more of them.
    if (eq == std::string::npos) Fail(lineNo, "expected Setting = value, found " + line);
    if (entries.empty()) Fail(lineNo, "setting before the first component");
    const std::string name = Trim(line.substr(0, eq));
    if (!IsIdentifier(name, true)) Fail(lineNo, "bad setting name " + name);
    entries.back().settings.push_back({lineNo, name, ParseValue(Trim(line.substr(eq + 1)), lineNo)});
  }
  return entries;
}

}  // namespace ui
