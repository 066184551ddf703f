/*
 * Writes and reads dates and times through ICU, with an instant in UTC as the middle form: a date
 * is the midnight that begins it, a time its milliseconds into 1970-01-01. The locale's two
 * patterns are fetched once, and the formats that show and the lists that read are derived from
 * them on first use, each behind its own once_flag. Since one call_once block calls into another,
 * the flags must stay separate. Reading runs a whole list of formats over the text and returns
 * each successful value with the text left after it, so the caller chooses among them.
 */
#include "data/locale/LocaleDates.h"

#include <unicode/gregocal.h>
#include <unicode/timezone.h>
#include <unicode/uchar.h>

#include <cmath>
#include <optional>

namespace data {
namespace {

constexpr double kMillisPerDay = 86400000.0;

// The pattern letters outside quoted literals, changed by `change`, which
// sees each run of one letter and returns its replacement.
template <typename Change>
icu::UnicodeString ChangeLetterRuns(const icu::UnicodeString& pattern, Change change) {
  icu::UnicodeString out;
  bool quoted = false;
  for (int32_t i = 0; i < pattern.length();) {
    const char16_t c = pattern[i];
    // A doubled quote, which stands for a literal one, flips the flag twice and so leaves the
    // state as it was.
    if (c == u'\'') quoted = !quoted;
    const bool letter = !quoted && ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'));
    if (!letter) {
      out += c;
      ++i;
      continue;
    }
    int32_t j = i;
    while (j < pattern.length() && pattern[j] == c) ++j;
    out += change(c, j - i);
    i = j;
  }
  return out;
}

// Runs of y change whatever their length: with u"yyyy", "dd.MM.yy" becomes "dd.MM.yyyy". Other
// runs are rebuilt as they were.
icu::UnicodeString YearAs(const icu::UnicodeString& pattern, const char16_t* year) {
  return ChangeLetterRuns(pattern, [&](char16_t c, int32_t n) {
    return c == u'y' ? icu::UnicodeString(year) : icu::UnicodeString(n, c, n);
  });
}

// Day and month numbers without padding ("dd" to "d", "MM" to "M").
icu::UnicodeString Unpadded(const icu::UnicodeString& pattern) {
  return ChangeLetterRuns(pattern, [](char16_t c, int32_t n) {
    // Only runs of exactly two shrink, because "MMM" and longer stand for month names.
    return (c == u'd' || c == u'M' || c == u'H' || c == u'h' || c == u'm' || c == u's') && n == 2
               ? icu::UnicodeString(c)
               : icu::UnicodeString(n, c, n);
  });
}

// The pattern up to its last letter: "y. MM. dd." reads "1975. 03. 14".
icu::UnicodeString WithoutClosingLiteral(const icu::UnicodeString& pattern) {
  int32_t end = 0;
  bool quoted = false;
  for (int32_t i = 0; i < pattern.length(); ++i) {
    const char16_t c = pattern[i];
    if (c == u'\'') quoted = !quoted;
    if (!quoted && ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))) end = i + 1;
  }
  return icu::UnicodeString(pattern, 0, end);
}

// The seconds and the literal before them left out: "h:mm:ss a" to "h:mm a".
icu::UnicodeString WithoutSeconds(const icu::UnicodeString& pattern) {
  const int32_t s = pattern.indexOf(u's');
  if (s < 0) return pattern;
  // The start moves back to just after the minutes. In "HH:mm:ss" the s is at 6, start stops at 5
  // and end at 8, so the colon goes with the seconds and "HH:mm" remains.
  int32_t start = s;
  while (start > 0 && pattern[start - 1] != u'm') --start;
  int32_t end = s;
  while (end < pattern.length() && pattern[end] == u's') ++end;
  icu::UnicodeString out(pattern, 0, start);
  out += icu::UnicodeString(pattern, end);
  return out;
}

icu::UnicodeString PatternOf(const icu::DateFormat* format) {
  icu::UnicodeString pattern;
  if (const auto* simple = dynamic_cast<const icu::SimpleDateFormat*>(format)) simple->toPattern(pattern);
  return pattern;
}

// A proleptic Gregorian calendar in UTC: the engine's dates, and the link
// between them and ICU's instants.
std::unique_ptr<icu::GregorianCalendar> StoredCalendar() {
  UErrorCode status = U_ZERO_ERROR;
  auto calendar = std::make_unique<icu::GregorianCalendar>(icu::TimeZone::getGMT()->clone(), status);
  // ICU's calendar otherwise changes to Julian before October 1582, which would shift older dates
  // by days; minus infinity puts the change before any date.
  calendar->setGregorianChange(-HUGE_VAL, status);
  // A strict calendar makes getTime fail for a date such as 30 February instead of rolling it into
  // March.
  calendar->setLenient(false);
  return calendar;
}

std::optional<UDate> InstantOf(const CivilDate& d) {
  UErrorCode status = U_ZERO_ERROR;
  auto calendar = StoredCalendar();
  // A new calendar holds the current time. Without the clear, its hours and minutes would stay in
  // the instant, as the next call sets only year, month and day.
  calendar->clear();
  calendar->set(d.year, d.month - 1, d.day);
  const UDate instant = calendar->getTime(status);
  return U_SUCCESS(status) ? std::optional(instant) : std::nullopt;
}

std::optional<CivilDate> DateAt(UDate instant) {
  UErrorCode status = U_ZERO_ERROR;
  auto calendar = StoredCalendar();
  calendar->setTime(instant, status);
  // The extended year runs on through zero and below, where UCAL_YEAR would give a positive number
  // that means nothing without its era. ICU counts months from 0, hence the added 1.
  CivilDate d{calendar->get(UCAL_EXTENDED_YEAR, status), calendar->get(UCAL_MONTH, status) + 1,
              calendar->get(UCAL_DATE, status)};
  return U_SUCCESS(status) && ValidDate(d) ? std::optional(d) : std::nullopt;
}

UDate InstantOf(const ClockTime& t) { return ((t.hour * 60.0 + t.minute) * 60.0 + t.second) * 1000.0; }

std::optional<ClockTime> TimeAt(UDate instant) {
  // The floor, unlike a cast, also brings an instant before 1970 into the day: -1000 becomes
  // 86399000, which is 23:59:59.
  const double inDay = instant - std::floor(instant / kMillisPerDay) * kMillisPerDay;
  const auto seconds = static_cast<int>(inDay / 1000.0);
  ClockTime t{seconds / 3600, seconds / 60 % 60, seconds % 60};
  return ValidTime(t) ? std::optional(t) : std::nullopt;
}

// Each reader's reading of the start of `text`.
template <typename T, typename Convert>
std::vector<Reading<T>> ReadWith(const std::vector<std::unique_ptr<icu::SimpleDateFormat>>& readers,
                                 std::string_view text, Convert convert) {
  // As shown (the locale's words may hold no-break spaces: "p.\u00a0m."),
  // then as typed, with plain spaces; the rest keeps what the text had.
  const icu::UnicodeString inputs[] = {
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size()))),
      NormalizedInput(text)};
  std::vector<Reading<T>> readings;
  for (const auto& reader : readers) {
    for (const icu::UnicodeString& input : inputs) {
      icu::ParsePosition position(0);
      const UDate instant = reader->parse(input, position);
      // A reader that matched nothing is passed over; one that stopped early is kept, with the
      // unread part as the rest.
      if (position.getErrorIndex() >= 0 || position.getIndex() == 0) continue;
      if (const auto value = convert(instant)) {
        readings.push_back({*value, Utf8(icu::UnicodeString(input, position.getIndex()))});
        // One reading per format is enough; the second form of the input is tried only when the
        // first gave no valid value.
        break;
      }
    }
  }
  return readings;
}

}  // namespace

icu::UnicodeString NormalizedInput(std::string_view utf8) {
  const icu::UnicodeString text =
      icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  icu::UnicodeString out;
  // Steps by code point, so that a surrogate pair is classified and copied whole.
  for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
    const UChar32 c = text.char32At(i);
    if (u_charType(c) == U_FORMAT_CHAR) continue;
    out.append(u_charType(c) == U_SPACE_SEPARATOR || c == u'\t' ? UChar32(u' ') : c);
  }
  return out;
}

std::string Utf8(const icu::UnicodeString& s) {
  std::string out;
  s.toUTF8String(out);
  return out;
}

LocaleDates::LocaleDates(const icu::Locale& locale, const char* calendar) : locale_(locale) {
  UErrorCode status = U_ZERO_ERROR;
  locale_.setKeywordValue("calendar", calendar, status);
}

const icu::UnicodeString& LocaleDates::LocaleDatePattern() const {
  std::call_once(patternsMade_, [this] {
    const std::unique_ptr<icu::DateFormat> date(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, locale_));
    const std::unique_ptr<icu::DateFormat> time(icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, locale_));
    // These ISO patterns stay in place when ICU cannot make one of the two formats, so date and
    // time never come from different sources.
    datePattern_ = u"y-MM-dd";
    timePattern_ = u"HH:mm:ss";
    if (date != nullptr && time != nullptr) {
      datePattern_ = PatternOf(date.get());
      timePattern_ = PatternOf(time.get());
    }
  });
  return datePattern_;
}

const icu::UnicodeString& LocaleDates::LocaleTimePattern() const {
  // Called for its effect: the same once block fills timePattern_.
  LocaleDatePattern();
  return timePattern_;
}

const icu::SimpleDateFormat& LocaleDates::ShowDate() const {
  std::call_once(showDateMade_, [this] { showDate_ = Make(YearAs(LocaleDatePattern(), u"yyyy")); });
  return *showDate_;
}

const icu::SimpleDateFormat& LocaleDates::ShowTime() const {
  std::call_once(showTimeMade_, [this] { showTime_ = Make(LocaleTimePattern()); });
  return *showTime_;
}

const LocaleDates::Formats& LocaleDates::DateReaders() const {
  std::call_once(dateReadersMade_, [this] {
    // The pattern is normalised just as typed text is, so that a no-break space or a bidi mark in
    // its literals does not keep plain typing from matching.
    const icu::UnicodeString reading = NormalizedInput(Utf8(YearAs(LocaleDatePattern(), u"y")));
    // For "y. MM. dd." the readers are "y. MM. dd.", "y. MM. dd", "y. M. d.", "y. M. d" and
    // "y-M-d". Their order is the order of the readings returned.
    for (const icu::UnicodeString& p : {reading, WithoutClosingLiteral(reading), Unpadded(reading),
                                        Unpadded(WithoutClosingLiteral(reading)), icu::UnicodeString(u"y-M-d")})
      dateReaders_.push_back(Make(p));
  });
  return dateReaders_;
}

const LocaleDates::Formats& LocaleDates::TimeReaders() const {
  std::call_once(timeReadersMade_, [this] {
    const icu::UnicodeString timeReading = NormalizedInput(Utf8(LocaleTimePattern()));
    // Forms with seconds stand before those without: "H:m:s" reads all of "10:30:15", while "H:m"
    // also succeeds but leaves ":15" as the rest.
    for (const icu::UnicodeString& p :
         {timeReading, WithoutSeconds(timeReading), icu::UnicodeString(u"H:m:s"), icu::UnicodeString(u"H:m")})
      timeReaders_.push_back(Make(p));
  });
  return timeReaders_;
}

LocaleDates::~LocaleDates() = default;

std::unique_ptr<icu::SimpleDateFormat> LocaleDates::Make(const icu::UnicodeString& pattern) const {
  UErrorCode status = U_ZERO_ERROR;
  auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale_, status);
  if (U_FAILURE(status)) format = std::make_unique<icu::SimpleDateFormat>(u"y-MM-dd", icu::Locale::getRoot(), status);
  // Must match the UTC instants made by InstantOf; in a local zone, midnight could show as the day
  // before.
  format->setTimeZone(*icu::TimeZone::getGMT());
  // ICU's Buddhist calendar derives from the Gregorian one, so this covers it too. The clone keeps
  // the time zone set above, and adoptCalendar takes ownership of it.
  if (auto* gregorian = dynamic_cast<icu::GregorianCalendar*>(format->getCalendar()->clone())) {
    gregorian->setGregorianChange(-HUGE_VAL, status);
    format->adoptCalendar(gregorian);
  }
  // The order matters: setLenient also sets the calendar's leniency, so the calendar is made
  // strict afterwards. Loose spacing is then accepted, but a 32nd day is not.
  format->setLenient(true);
  format->setCalendarLenient(false);
  // Two-digit years fall in 1969-2068, counted in the format's calendar.
  if (const auto start = InstantOf(CivilDate{1969, 1, 1})) format->set2DigitYearStart(*start, status);
  return format;
}

std::string LocaleDates::FormatDate(const CivilDate& d) const {
  const auto instant = InstantOf(d);
  // A date the strict calendar refuses is shown as empty text.
  if (!instant) return {};
  icu::UnicodeString out;
  ShowDate().format(*instant, out);
  return Utf8(out);
}

std::string LocaleDates::FormatTime(const ClockTime& t) const {
  icu::UnicodeString out;
  ShowTime().format(InstantOf(t), out);
  return Utf8(out);
}

std::vector<Reading<CivilDate>> LocaleDates::ReadDate(std::string_view text) const {
  return ReadWith<CivilDate>(DateReaders(), text, DateAt);
}

std::vector<Reading<ClockTime>> LocaleDates::ReadTime(std::string_view text) const {
  return ReadWith<ClockTime>(TimeReaders(), text, TimeAt);
}

std::string LocaleDates::DatePattern() const {
  icu::UnicodeString pattern;
  ShowDate().toPattern(pattern);
  return Utf8(pattern);
}

}  // namespace data
