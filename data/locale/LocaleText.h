// What FormatSettings holds: a locale's date, time and number forms. Shared
// read-only between copies of the settings.
#pragma once

#include <optional>
#include <string>

#include "data/locale/LocaleDates.h"
#include "data/locale/LocaleNumbers.h"
#include "data/locale/SystemDates.h"

namespace data {

struct LocaleText {
  LocaleText(const icu::Locale& dateLocale, std::optional<SystemDates> system, const icu::Locale& numberLocale)
      : dates(dateLocale, system && system->BuddhistEraDates() ? "buddhist" : "gregorian"),
        system(std::move(system)),
        numbers(numberLocale) {}

  LocaleDates dates;
  std::optional<SystemDates> system;
  LocaleNumbers numbers;
};

// The ICU locale of a C library locale name: "hu_HU.UTF-8" is "hu_HU",
// "sr_RS@latin" is "sr_Latn_RS". "C", "POSIX" and languages ICU has no
// data for are the root locale (ISO 8601 dates).
icu::Locale IcuLocaleOf(const std::string& name);

}  // namespace data
