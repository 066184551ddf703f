// Reading a stored window description (the format is explained at the top of
// Unit1.desc).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "data/base/Errors.h"
#include "ui/Registry.h"

namespace ui {

// A description that does not read: bad syntax, or an unknown class,
// setting, value or reference. The message names what was refused.
class EReadError : public data::Exception {
 public:
  explicit EReadError(std::string message) : data::Exception(std::move(message)) {}
  const char* ClassName() const override { return "EReadError"; }
};

// One line of a description, as parsed.
struct DescriptionSetting {
  int line = 0;
  std::string name;
  SettingValue value;
};

struct DescriptionEntry {
  int line = 0;
  std::string className;
  std::string name;
  std::vector<DescriptionSetting> settings;
};

// Raises EReadError: "Error reading window description, line N: what".
[[noreturn]] void FailReading(int line, const std::string& what);

// Parses the text (DescriptionParser.cpp, no Qt); raises EReadError naming
// the line of a syntax fault.
// String values are decoded from Windows-1250 to UTF-8.
std::vector<DescriptionEntry> ParseDescription(const std::string& text);

// Reads a description into `root` (the window, whose entry must come first
// and carry `rootClass`) and `components` (created through the registry, in
// stored order, visual controls as children of `parent`). Every setting is
// given by name in stored order; references are resolved at the end.
// Components created before a failure stay in `components`, so the caller
// destroys the half-read window with them.
void ReadDescription(const std::string& text, const std::string& rootClass, Described& root, QWidget* parent,
                     std::vector<std::unique_ptr<Described>>& components);

}  // namespace ui
