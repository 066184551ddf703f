// How field values are written as text and read back: the date, time and
// number forms of the user's locale, from ICU (CLDR data) and from the C
// library. The program takes them from the environment at start; tests
// name a locale.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace data {

struct LocaleText;

class FormatSettings {
 public:
  // ISO 8601 dates, 24-hour times, "." as the decimal separator.
  FormatSettings();

  // The settings in use (process-wide; the program has one thread).
  static FormatSettings& Current();
  // Dates and times by the locale the environment sets for them (LC_ALL,
  // LC_TIME, then LANG), numbers by LC_ALL, LC_NUMERIC, then LANG; a name
  // the system does not know counts as "C".
  static FormatSettings FromSystemLocale();
  // Both by one locale ("hu_HU.UTF-8", "cs_CZ", "sr_RS@latin"); nullopt
  // when the C library does not have it.
  static std::optional<FormatSettings> FromLocale(const std::string& name);

  const LocaleText& Text() const { return *text_; }
  // The decimal separator typed in number fields.
  char32_t DecimalSeparator() const;
  // A digit of the locale's own script ("٣" in Arabic), typed besides 0-9.
  bool IsLocaleDigit(char32_t c) const;

 private:
  FormatSettings(const std::string& dates, const std::string& numbers);
  std::shared_ptr<const LocaleText> text_;
};

}  // namespace data
