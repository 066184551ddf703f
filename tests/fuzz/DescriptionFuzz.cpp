// The stored window description's parser: any text gives components with
// well-formed names or EReadError naming a line, never anything else.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "ui/DescriptionReader.h"

namespace {

// Takes a letter or underscore, then letters, digits, underscores or dots: "Form1.Panel" passes,
// "1a" and "" fail. The casts matter because the cctype functions are undefined for negative char
// values.
bool IsName(const std::string& s) {
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.')) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // Only EReadError is caught, so an exception of another type leaves the function and ends the
  // run as a crash.
  try {
    int previousLine = 0;
    for (const ui::DescriptionEntry& entry : ui::ParseDescription(text)) {
      FUZZ_CHECK(IsName(entry.className) && IsName(entry.name), "component names are names");
      FUZZ_CHECK(entry.line > previousLine, "entries in stored order");
      previousLine = entry.line;
      for (const ui::DescriptionSetting& setting : entry.settings) {
        FUZZ_CHECK(IsName(setting.name), "setting names are names");
        FUZZ_CHECK(setting.line > entry.line, "settings follow their component");
      }
    }
  } catch (const ui::EReadError& e) {
    FUZZ_CHECK(e.Message().starts_with("Error reading window description, line "), "a refusal names its line");
  }
  return 0;
}
