/*
 * Builds the components of a window from its text description. ParseDescription turns the text
 * into entries; a first pass then applies the first entry to the root passed in, makes a component
 * for each later one and gives them their plain settings. References to other components are put
 * aside and resolved in a second pass, so a component may name one that stands further down.
 * Mistakes in the description end the reading with an error that names the line. Loaded() is not
 * called here.
 */
#include "ui/DescriptionReader.h"

#include <cctype>

#include "data/base/Component.h"

namespace ui {
namespace {

[[noreturn]] void Fail(int line, const std::string& what) { FailReading(line, what); }

// Compares without regard to case, so Title and TITLE count as the same component name.
bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

std::string ValueText(const SettingValue& v) {
  switch (v.kind) {
    case SettingValue::Kind::Integer:
      return std::to_string(v.integer);
    case SettingValue::Kind::Boolean:
      return v.boolean ? "True" : "False";
    case SettingValue::Kind::String:
      return "\"" + v.text + "\"";
    case SettingValue::Kind::Identifier:
      return v.text;
  }
  return {};
}

// Both pointers are borrowed; setting points into the parsed entries, which must stay unchanged
// until the second pass is over.
struct PendingReference {
  Described* owner;
  const DescriptionSetting* setting;
};

}  // namespace

void ReadDescription(const std::string& text, const std::string& rootClass, Described& root, QWidget* parent,
                     std::vector<std::unique_ptr<Described>>& components) {
  const std::vector<DescriptionEntry> entries = ParseDescription(text);
  if (entries.empty() || entries.front().className != rootClass)
    Fail(entries.empty() ? 1 : entries.front().line, "the description must begin with " + rootClass);

  std::vector<Described*> all;
  std::vector<PendingReference> references;
  for (const DescriptionEntry& entry : entries) {
    Described* target = &root;
    // Compared by address, since only the first entry is the root; a later one of the same class
    // goes through the factory lookup.
    if (&entry == &entries.front()) {
      root.Component().Name = entry.name;
    } else {
      for (Described* d : all) {
        if (SameName(d->Component().Name, entry.name)) Fail(entry.line, "duplicate component name " + entry.name);
      }
      const Factory* factory = FindClass(entry.className);
      if (!factory) Fail(entry.line, "class " + entry.className + " not found");
      components.push_back((*factory)(parent, entry.name));
      // This pointer stays valid while components grows, because the vector moves only the
      // unique_ptr. After a failure, the components made so far remain in the caller's vector.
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
        Fail(s.line, entry.name + "." + s.name + " = " + ValueText(s.value) + ": unknown setting " + s.name +
                         " of class " + entry.className + " or value " + ValueText(s.value) + " not accepted");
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
    // The owner judges the kind: a data source takes a table as its DataSet and refuses another
    // data source.
    if (!ref.owner->SetReference(ref.setting->name, &found->Component()))
      Fail(ref.setting->line, owner + ": component " + ref.setting->value.text + " is of the wrong kind");
  }
}

}  // namespace ui
