/*
 * Turns C library locale names into the LocaleText behind a FormatSettings. A name from a caller
 * or the environment is first tried with newlocale; the private constructor then derives an ICU
 * locale for dates and one for numbers, and opens the C library's locale for the dates. Dates and
 * numbers carry separate names up to that point, so the environment can set them to different
 * locales.
 */
#include "data/locale/FormatSettings.h"

#include <cstdlib>
#include <set>
#include <string_view>

#include "data/locale/LocaleText.h"

namespace data {
namespace {

// The first of the environment variables that is set and not empty.
std::string FromEnvironment(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != 0) return value;
  }
  return "C";
}

bool Known(const std::string& name) {
  // All categories are asked for, so a name counts as known only when the C library can load every
  // one of them.
  locale_t locale = newlocale(LC_ALL_MASK, name.c_str(), static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return false;
  freelocale(locale);
  return true;
}

// Modifiers of glibc names that ICU spells as a script, or as a variant.
const char* ScriptOfModifier(std::string_view modifier) {
  if (modifier == "latin") return "Latn";
  if (modifier == "cyrillic") return "Cyrl";
  if (modifier == "devanagari") return "Deva";
  return "";
}

// Whether ICU holds data for a language (otherwise it would fall back to
// the process's default locale, which depends on the environment).
bool IcuKnowsLanguage(const std::string& language) {
  static const std::set<std::string> languages = [] {
    std::set<std::string> known;
    int32_t count = 0;
    const icu::Locale* available = icu::Locale::getAvailableLocales(count);
    for (int32_t i = 0; i < count; ++i) known.insert(available[i].getLanguage());
    return known;
  }();
  return languages.count(language) != 0;
}

}  // namespace

icu::Locale IcuLocaleOf(const std::string& name) {
  std::string_view base(name), modifier;
  // The modifier comes last in a name, so it is cut off before the codeset: "ca_ES.UTF-8@valencia"
  // leaves "ca_ES.UTF-8", then "ca_ES", and ends as "ca_ES_VALENCIA".
  if (const auto at = base.find('@'); at != std::string_view::npos) {
    modifier = base.substr(at + 1);
    base = base.substr(0, at);
  }
  base = base.substr(0, base.find('.'));
  if (base.empty() || base == "C" || base == "POSIX") return icu::Locale::getRoot();
  const std::string language(base.substr(0, base.find('_')));
  if (!IcuKnowsLanguage(language)) return icu::Locale::getRoot();
  const std::string country(base.find('_') == std::string_view::npos ? std::string_view()
                                                                     : base.substr(base.find('_') + 1));
  const std::string variant(modifier == "valencia" ? "VALENCIA" : "");
  std::string id = language;
  if (const char* script = ScriptOfModifier(modifier); script[0] != 0) id += std::string("_") + script;
  // A variant without a country still gets the country's underscore, which keeps that place empty:
  // "ca" and "VALENCIA" make "ca__VALENCIA".
  if (!country.empty() || !variant.empty()) id += "_" + country;
  if (!variant.empty()) id += "_" + variant;
  return icu::Locale::createFromName(id.c_str());
}

FormatSettings::FormatSettings() : FormatSettings("C", "C") {}

FormatSettings::FormatSettings(const std::string& dates, const std::string& numbers)
    : text_(std::make_shared<const LocaleText>(IcuLocaleOf(dates), SystemDates::Open(dates), IcuLocaleOf(numbers))) {}

FormatSettings& FormatSettings::Current() {
  static FormatSettings settings;
  return settings;
}

std::optional<FormatSettings> FormatSettings::FromLocale(const std::string& name) {
  if (!Known(name)) return std::nullopt;
  return FormatSettings(name, name);
}

FormatSettings FormatSettings::FromSystemLocale() {
  // LC_ALL leads both lists and so overrides the rest; LANG serves where nothing more specific is
  // set.
  std::string dates = FromEnvironment({"LC_ALL", "LC_TIME", "LANG"});
  std::string numbers = FromEnvironment({"LC_ALL", "LC_NUMERIC", "LANG"});
  // Each name falls back by itself: an unknown LC_TIME still leaves the numbers in their own
  // locale.
  if (!Known(dates)) dates = "C";
  if (!Known(numbers)) numbers = "C";
  return FormatSettings(dates, numbers);
}

char32_t FormatSettings::DecimalSeparator() const { return text_->numbers.DecimalSeparator(); }

bool FormatSettings::IsLocaleDigit(char32_t c) const { return text_->numbers.IsLocaleDigit(c); }

}  // namespace data
