// A locale's short date and medium time formats from ICU (CLDR data), and
// the lenient readers of typed dates and times built from them. Each is
// built when first used: building all of them costs more than the rest of
// the program's start, which shows a date or two and reads none.
#pragma once

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "data/locale/CivilTime.h"

namespace data {

class LocaleDates {
 public:
  // `locale` in `calendar` ("gregorian", or "buddhist" for Thai and Lao
  // dates, whose years the C library counts in that era too). The root
  // locale (no data) gives ISO 8601.
  LocaleDates(const icu::Locale& locale, const char* calendar);
  ~LocaleDates();

  // Years always with four digits: a two-digit year read back could land
  // in another century.
  std::string FormatDate(const CivilDate& d) const;
  std::string FormatTime(const ClockTime& t) const;
  // Every reading of the start of `text` by the locale's pattern (padded or
  // not, with or without its closing literal) and ISO 8601, in that order.
  // A two-digit year is 1969 to 2068 (POSIX strptime's window).
  std::vector<Reading<CivilDate>> ReadDate(std::string_view text) const;
  // The locale's time with or without seconds, and 24-hour "H:mm[:ss]".
  std::vector<Reading<ClockTime>> ReadTime(std::string_view text) const;

  std::string DatePattern() const;  // as shown, for the README and tests

 private:
  using Formats = std::vector<std::unique_ptr<icu::SimpleDateFormat>>;
  std::unique_ptr<icu::SimpleDateFormat> Make(const icu::UnicodeString& pattern) const;
  // The locale's own date and time patterns, asked of ICU once.
  const icu::UnicodeString& LocaleDatePattern() const;
  const icu::UnicodeString& LocaleTimePattern() const;
  const icu::SimpleDateFormat& ShowDate() const;
  const icu::SimpleDateFormat& ShowTime() const;
  const Formats& DateReaders() const;
  const Formats& TimeReaders() const;

  icu::Locale locale_;
  mutable std::once_flag patternsMade_, showDateMade_, showTimeMade_, dateReadersMade_, timeReadersMade_;
  mutable icu::UnicodeString datePattern_, timePattern_;
  mutable std::unique_ptr<icu::SimpleDateFormat> showDate_, showTime_;
  mutable Formats dateReaders_, timeReaders_;
};

// Spaces of every kind become U+0020 and invisible format marks (the bidi
// marks of Arabic and Hebrew dates) are dropped: typed text has neither.
icu::UnicodeString NormalizedInput(std::string_view utf8);
std::string Utf8(const icu::UnicodeString& s);

}  // namespace data
