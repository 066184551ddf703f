#include "ui/DescriptionReader.h"

#include <cctype>
#include <sstream>

#include "data/Component.h"
#include "ui/Windows1250.h"

namespace ui {
namespace {

[[noreturn]] void Fail(int line, const std::string& what) {
  data::raise(EReadError(data::Format("Error reading window description, line %d: %s", line,
                                      what.c_str())));
}

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

bool IsIdentifier(const std::string& s, bool dotted = false) {
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  for (char c : s) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || (dotted && c == '.')))
      return false;
  }
  return true;
}

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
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
  if (text.size() < 2 || text.back() != '"') Fail(line, "unterminated string " + text);
  std::string bytes;
  for (size_t i = 1; i + 1 < text.size(); ++i) {
    char c = text[i];
    if (c == '"') Fail(line, "unescaped '\"' in string " + text);
    if (c != '\\') {
      bytes += c;
      continue;
    }
    if (i + 2 >= text.size()) Fail(line, "bad escape in string " + text);
    const char e = text[++i];
    if (e == '\\' || e == '"') {
      bytes += e;
    } else if (e == 'x' && i + 3 < text.size() && HexDigit(text[i + 1]) >= 0 &&
               HexDigit(text[i + 2]) >= 0) {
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
    v.kind = SettingValue::Kind::Boolean;
    v.boolean = text == "True";
  } else if (text[0] == '[') {
    // A set is handed over as an identifier: its members in brackets, comma-separated.
    if (text.back() != ']') Fail(line, "unterminated set " + text);
    std::string members;
    std::stringstream in(text.substr(1, text.size() - 2));
    for (std::string m; std::getline(in, m, ',');) {
      m = Trim(m);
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

std::string ValueText(const SettingValue& v) {
  switch (v.kind) {
    case SettingValue::Kind::Integer: return std::to_string(v.integer);
    case SettingValue::Kind::Boolean: return v.boolean ? "True" : "False";
    case SettingValue::Kind::String: return "\"" + v.text + "\"";
    case SettingValue::Kind::Identifier: return v.text;
  }
  return {};
}

struct PendingReference {
  Described* owner;
  const DescriptionSetting* setting;
};

}  // namespace

std::vector<DescriptionEntry> ParseDescription(const std::string& text) {
  std::vector<DescriptionEntry> entries;
  std::istringstream in(text);
  int lineNo = 0;
  for (std::string raw; std::getline(in, raw);) {
    ++lineNo;
    const std::string line = Trim(raw);
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      std::istringstream head(line.substr(1, line.size() - 1));
      std::string className, name, rest;
      head >> className >> name;
      std::getline(head, rest);
      if (line.back() != ']' || !name.ends_with(']') || !Trim(rest).empty())
        Fail(lineNo, "expected [Class Name], found " + line);
      name.pop_back();
      if (!IsIdentifier(className) || !IsIdentifier(name))
        Fail(lineNo, "bad class or component name in " + line);
      entries.push_back({lineNo, className, name, {}});
      continue;
    }
    const auto eq = line.find('=');
    if (eq == std::string::npos) Fail(lineNo, "expected Setting = value, found " + line);
    if (entries.empty()) Fail(lineNo, "setting before the first component");
    const std::string name = Trim(line.substr(0, eq));
    if (!IsIdentifier(name, true)) Fail(lineNo, "bad setting name " + name);
    entries.back().settings.push_back({lineNo, name, ParseValue(Trim(line.substr(eq + 1)), lineNo)});
  }
  return entries;
}

void ReadDescription(const std::string& text, const std::string& rootClass, Described& root,
                     QWidget* parent, std::vector<std::unique_ptr<Described>>& components) {
  const std::vector<DescriptionEntry> entries = ParseDescription(text);
  if (entries.empty() || entries.front().className != rootClass)
    Fail(entries.empty() ? 1 : entries.front().line, "the description must begin with " + rootClass);

  std::vector<Described*> all;
  std::vector<PendingReference> references;
  for (const DescriptionEntry& entry : entries) {
    Described* target = &root;
    if (&entry == &entries.front()) {
      root.Component().Name = entry.name;
    } else {
      for (Described* d : all) {
        if (SameName(d->Component().Name, entry.name))
          Fail(entry.line, "duplicate component name " + entry.name);
      }
      const Factory* factory = FindClass(entry.className);
      if (!factory) Fail(entry.line, "class " + entry.className + " not found");
      components.push_back((*factory)(parent, entry.name));
      target = components.back().get();
      target->Component().Name = entry.name;
    }
    all.push_back(target);
    for (const DescriptionSetting& s : entry.settings) {
      if (target->IsReference(s.name)) {
        if (s.value.kind != SettingValue::Kind::Identifier)
          Fail(s.line, entry.name + "." + s.name + ": a component name is expected, not " + ValueText(s.value));
        references.push_back({target, &s});
      } else if (!target->SetSetting(s.name, s.value)) {
        Fail(s.line, entry.name + "." + s.name + " = " + ValueText(s.value) + ": unknown setting " +
                         s.name + " of class " + entry.className + " or value " + ValueText(s.value) +
                         " not accepted");
      }
    }
  }

  for (const PendingReference& ref : references) {
    const std::string owner = ref.owner->Component().Name + "." + ref.setting->name;
    Described* found = nullptr;
    for (Described* d : all) {
      if (SameName(d->Component().Name, ref.setting->value.text)) found = d;
    }
    if (!found) Fail(ref.setting->line, owner + ": component " + ref.setting->value.text + " not found");
    if (!ref.owner->SetReference(ref.setting->name, &found->Component()))
      Fail(ref.setting->line, owner + ": component " + ref.setting->value.text + " is of the wrong kind");
  }
}

}  // namespace ui
