/*
 * Converts dates and times between their fields and two kinds of text: the fixed stored form, and
 * the form of the given FormatSettings. Stored text is split into three numbers and then checked
 * against the calendar or the clock. Typed text may have several readings; they are tried in
 * order, and the first that accounts for the whole text wins. Text that fits nowhere gives
 * nullopt, and the caller decides what to do.
 */
#include "data/locale/DateTimeText.h"

#include <charconv>
#include <vector>

#include "data/locale/LocaleText.h"

namespace data {
namespace {

// By the century rule 2000 is a leap year and 1900 is not.
bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// `m` must be 1 to 12, as it indexes the table. ValidDate tests the month first and relies on &&
// to stop before this call.
int DaysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// An empty text counts as blank too, so a reading that used up everything passes.
bool Blank(std::string_view s) { return s.find_first_not_of(" \t") == std::string_view::npos; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Splits at `separator` into exactly three numbers of at most four digits.
std::optional<std::vector<int>> ThreeNumbers(std::string_view text, char separator) {
  std::vector<int> parts;
  while (true) {
    const auto end = text.find(separator);
    // At the last part `end` is npos, and substr then takes all that is left.
    const std::string_view part = text.substr(0, end);
    int value = 0;
    auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    // The end pointer check refuses trailing characters, as in "12a", which from_chars alone would
    // accept as 12. An empty part, as in "2024--5", fails as well. With ':' a part such as "-5"
    // still gets through as a negative number, and ValidTime refuses it.
    if (part.empty() || part.size() > 4 || ec != std::errc() || ptr != part.data() + part.size()) return std::nullopt;
    parts.push_back(value);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  // The loop reads however many parts there are, so "10:30" and "1:2:3:4" are refused only here.
  if (parts.size() != 3) return std::nullopt;
  return parts;
}

std::string JoinThree(int a, std::size_t widthA, int b, int c, char separator) {
  std::string out;
  // Widths pad with zeros and never cut: 800, 3, 7 with a first width of 4 gives "0800-03-07".
  for (auto [value, width] : {std::pair{a, widthA}, std::pair{b, std::size_t{2}}, std::pair{c, std::size_t{2}}}) {
    if (!out.empty()) out += separator;
    const std::string digits = std::to_string(value);
    if (digits.size() < width) out.append(width - digits.size(), '0');
    out += digits;
  }
  return out;
}

// Every reading of the start of `text`: ICU's readers, then the C library's
// `%x` (or `%X`).
std::vector<Reading<CivilDate>> DateReadings(const FormatSettings& fs, std::string_view text) {
  // The order of this list is the order of preference, since callers stop at the first reading
  // that fits.
  std::vector<Reading<CivilDate>> readings = fs.Text().dates.ReadDate(text);
  if (const auto& system = fs.Text().system) {
    if (auto read = system->ReadDate(text)) {
      // The C library counts years from 1900 and months from 0, so 124, 0, 15 becomes 2024-01-15.
      const CivilDate d{read->tm.tm_year + 1900, read->tm.tm_mon + 1, read->tm.tm_mday};
      if (ValidDate(d)) readings.push_back({d, std::move(read->rest)});
    }
  }
  return readings;
}

std::vector<Reading<ClockTime>> TimeReadings(const FormatSettings& fs, std::string_view text) {
  std::vector<Reading<ClockTime>> readings = fs.Text().dates.ReadTime(text);
  if (const auto& system = fs.Text().system) {
    if (auto read = system->ReadTime(text)) {
      const ClockTime t{read->tm.tm_hour, read->tm.tm_min, read->tm.tm_sec};
      // A tm may carry a leap second of 60; ClockTime has no place for it, so such a reading is
      // dropped.
      if (ValidTime(t)) readings.push_back({t, std::move(read->rest)});
    }
  }
  return readings;
}

}  // namespace

bool ValidDate(const CivilDate& d) {
  return d.year >= 1 && d.year <= 9999 && d.month >= 1 && d.month <= 12 && d.day >= 1 &&
         d.day <= DaysInMonth(d.year, d.month);
}

bool ValidTime(const ClockTime& t) {
  return t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 && t.second >= 0 && t.second <= 59;
}

std::optional<CivilDate> ParseStoredDate(std::string_view text) {
  // Blanks around the text are ignored, and leading zeros are not required: "2024-5-1" reads like
  // "2024-05-01".
  const auto parts = ThreeNumbers(Trim(text), '-');
  if (!parts) return std::nullopt;
  const CivilDate d{(*parts)[0], (*parts)[1], (*parts)[2]};
  return ValidDate(d) ? std::optional(d) : std::nullopt;
}

std::optional<ClockTime> ParseStoredTime(std::string_view text) {
  const auto parts = ThreeNumbers(Trim(text), ':');
  if (!parts) return std::nullopt;
  const ClockTime t{(*parts)[0], (*parts)[1], (*parts)[2]};
  return ValidTime(t) ? std::optional(t) : std::nullopt;
}

// Does not check its argument; an invalid date would give a text that ParseStoredDate refuses.
std::string StoredDate(const CivilDate& d) { return JoinThree(d.year, 4, d.month, d.day, '-'); }

std::string StoredTime(const ClockTime& t) { return JoinThree(t.hour, 2, t.minute, t.second, ':'); }

std::string FormatDate(const FormatSettings& fs, const CivilDate& d) { return fs.Text().dates.FormatDate(d); }

std::string FormatTime(const FormatSettings& fs, const ClockTime& t) { return fs.Text().dates.FormatTime(t); }

std::string FormatDateTime(const FormatSettings& fs, const CivilDate& d, const ClockTime& t) {
  return FormatDate(fs, d) + " " + FormatTime(fs, t);
}

std::optional<CivilDate> ParseDate(const FormatSettings& fs, std::string_view text) {
  // A reading that stops early, leaving more than blanks, is passed over, and a later one may
  // still take the whole text.
  for (const auto& reading : DateReadings(fs, Trim(text)))
    if (Blank(reading.rest)) return reading.value;
  return std::nullopt;
}

std::optional<ClockTime> ParseTime(const FormatSettings& fs, std::string_view text) {
  for (const auto& reading : TimeReadings(fs, Trim(text)))
    if (Blank(reading.rest)) return reading.value;
  return std::nullopt;
}

std::optional<DateAndTime> ParseDateTime(const FormatSettings& fs, std::string_view text) {
  for (const auto& date : DateReadings(fs, Trim(text))) {
    // A date with nothing after it means midnight. This has to come before the time is tried,
    // because an empty rest is not meant to be read as a time.
    if (Blank(date.rest)) return DateAndTime{date.value, ClockTime{}};
    // If the rest is no time, the loop goes on to the next date reading, which may split the text
    // elsewhere. The blank between date and time is trimmed inside ParseTime.
    if (const auto time = ParseTime(fs, date.rest)) return DateAndTime{date.value, *time};
  }
  return std::nullopt;
}

}  // namespace data
