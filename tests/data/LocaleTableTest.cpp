// Dates, times and numbers in every locale the C library has (Debian's
// locales-all, from scripts/install-deps): what is shown reads back as the
// same value, and so does the locale's own `%x` form of a date.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "data/locale/DateTimeText.h"
#include "data/locale/NumberText.h"
#include "data/locale/SystemDates.h"

namespace {

std::vector<std::string> SystemLocales() {
  std::vector<std::string> names;
  const std::unique_ptr<FILE, int (*)(FILE*)> list(popen("locale -a", "r"), pclose);
  char line[256];
  while (list && std::fgets(line, sizeof line, list.get()) != nullptr) {
    std::string name(line);
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

std::string Text(const data::CivilDate& d) { return data::StoredDate(d); }
std::string Text(const std::optional<data::CivilDate>& d) { return d ? data::StoredDate(*d) : "not read"; }

TEST(EveryLocale, DatesTimesAndNumbersReadBackAsShown) {
  const std::vector<std::string> locales = SystemLocales();
  // Debian's locales-all has about 500; a bare system only C and POSIX.
  ASSERT_GT(locales.size(), 400u) << "locales-all is missing; scripts/install-deps installs it";
  // Days above 12, so that `%x` is never read with day and month swapped:
  // in a dozen locales ICU and glibc order them differently (see
  // FieldText.AmbiguousSystemDatesReadAsShown).
  const data::CivilDate dates[] = {{1975, 3, 14}, {2000, 2, 29}, {1999, 12, 31}};
  const data::ClockTime time{23, 59, 58};
  const double reals[] = {-1234567.25, 0.1, 1.0 / 3, 12345678901234.5, 1e20, -2.5e-7};
  const std::int64_t integers[] = {-32768, 1975, 2147483647};
  for (const std::string& name : locales) {
    SCOPED_TRACE(name);
    // Literary Chinese writes the year's century in Chinese numerals (%OC),
    // which the C library itself cannot read back; its own ISO form is.
    const bool systemFormReadable = name.rfind("lzh_TW", 0) != 0;
    const auto fs = data::FormatSettings::FromLocale(name);
    ASSERT_TRUE(fs);
    const auto system = data::SystemDates::Open(name);
    ASSERT_TRUE(system);
    for (const data::CivilDate& d : dates) {
      const std::string shown = data::FormatDate(*fs, d);
      EXPECT_EQ(Text(data::ParseDate(*fs, shown)), Text(d)) << "shown as '" << shown << "'";
      std::tm tm{};
      tm.tm_year = d.year - 1900, tm.tm_mon = d.month - 1, tm.tm_mday = d.day;
      tm.tm_wday = (d.year == 2000 ? 2 : 5);  // Tuesday, or Friday
      const std::string written = system->Write("%x", tm);
      if (systemFormReadable) {
        EXPECT_EQ(Text(data::ParseDate(*fs, written)), Text(d)) << "%x is '" << written << "'";
      }
      const auto stamp = data::ParseDateTime(*fs, data::FormatDateTime(*fs, d, time));
      EXPECT_TRUE(stamp && Text(stamp->date) == Text(d) && data::StoredTime(stamp->time) == "23:59:58")
          << "'" << data::FormatDateTime(*fs, d, time) << "'";
    }
    const data::CivilDate fourthOfMarch{1975, 3, 4};
    EXPECT_EQ(Text(data::ParseDate(*fs, data::FormatDate(*fs, fourthOfMarch))), Text(fourthOfMarch));
    const std::string shownTime = data::FormatTime(*fs, time);
    const auto readTime = data::ParseTime(*fs, shownTime);
    EXPECT_EQ(readTime ? data::StoredTime(*readTime) : "not read", "23:59:58") << "shown as '" << shownTime << "'";
    for (const bool display : {true, false}) {
      for (const double r : reals) {
        const std::string shown = data::FormatReal(*fs, r, display);
        EXPECT_EQ(data::ParseReal(*fs, shown), r) << "shown as '" << shown << "'";
      }
    }
    for (const std::int64_t i : integers) {
      const std::string shown = data::FormatInteger(*fs, i);
      EXPECT_EQ(data::ReadInteger(*fs, shown), std::to_string(i)) << "shown as '" << shown << "'";
    }
  }
}

}  // namespace
