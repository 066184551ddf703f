/*
 * Converts calendar dates and clock times between numbers and text, in a fixed stored form and in
 * the user's form taken from FormatSettings. Reading splits the text at a separator into small
 * numbers, gives each one its place, and lets a range check decide between a value and nullopt.
 * Writing in the user's form breaks the format into letter runs and literals and prints each in
 * turn. The date parser reads the same format runs to learn the field order, so shown and typed
 * dates agree on it. No state is kept between calls; typed dates without a year also depend on the
 * system clock.
 */
#include "DateTimeText.h"

#include <cctype>
#include <charconv>
#include <ctime>
#include <vector>

namespace data {
namespace {

// Century years are leap only when divisible by 400: 2000 is, 1900 is not.
bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must already be 1 to 12, since it indexes the table directly.
int DaysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// The order of the tests matters: the month is checked before DaysInMonth uses it as an index.
bool ValidDate(const CivilDate& d) {
  return d.year >= 1 && d.year <= 9999 && d.month >= 1 && d.month <= 12 && d.day >= 1 &&
         d.day <= DaysInMonth(d.year, d.month);
}

bool ValidTime(const ClockTime& t) {
  return t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 && t.second >= 0 &&
         t.second <= 59;
}

// Returns a view into the caller's characters, empty when all are blank. The casts are needed
// because isspace is undefined for negative char values.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Splits at `separator` into parts of decimal digits (blanks around a part
// allowed); nullopt when a part is empty or not a number.
struct NumberPart {
  int value;
  // Length as typed, without blanks; FullYear needs it to tell "50" from "0050".
  std::size_t digits;
};
std::optional<std::vector<NumberPart>> SplitNumbers(std::string_view text, char separator) {
  std::vector<NumberPart> parts;
  while (true) {
    const auto end = text.find(separator);
    std::string_view part = Trim(text.substr(0, end));
    // Four characters at most keep the value well inside an int. The empty test also rejects
    // doubled or trailing separators, as in "1//2" or "1/2/".
    if (part.empty() || part.size() > 4) return std::nullopt;
    int value = 0;
    auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    // Stopping before the end of the part means a foreign character, as in "1a".
    if (ec != std::errc() || ptr != part.data() + part.size()) return std::nullopt;
    parts.push_back({value, part.size()});
    // Tested only after the part is stored, because the last part has no separator behind it.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return parts;
}

// A year typed with one or two digits is placed in the window that POSIX
// strptime uses for %y: 69 to 99 are 1969 to 1999, 0 to 68 are 2000 to
// 2068. Three or four digits are the year itself.
int FullYear(const NumberPart& typed) {
  // The typed length decides, not the value: "50" becomes 2050, but "0050" stays year 50.
  if (typed.digits > 2) return typed.value;
  return typed.value >= 69 ? 1900 + typed.value : 2000 + typed.value;
}

// The year in the local time zone; tm_year counts from 1900.
int CurrentYear() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

// Letter runs of a format ("yyyy", "MM", ...) and the literal text between.
struct Token {
  char letter;  // lower-case letter, or 0 for a literal character
  std::size_t length;
  char literal;
};
// Letters are folded to lower case, so "MM" and "mm" give the same token. "dd/MM/yyyy" becomes
// d×2, '/', m×2, '/', y×4.
std::vector<Token> Tokenize(std::string_view format) {
  std::vector<Token> tokens;
  for (std::size_t i = 0; i < format.size();) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(format[i])));
    if (c >= 'a' && c <= 'z') {
      std::size_t j = i;
      while (j < format.size() && std::tolower(static_cast<unsigned char>(format[j])) == c) ++j;
      tokens.push_back({c, j - i, 0});
      i = j;
    } else {
      tokens.push_back({0, 1, format[i]});
      ++i;
    }
  }
  return tokens;
}

// Pads with zeros up to the width but never cuts: 7 at width 2 gives "07", 2024 at width 2 stays
// "2024".
void AppendNumber(std::string& out, int value, std::size_t width) {
  std::string digits = std::to_string(value);
  if (digits.size() < width) out.append(width - digits.size(), '0');
  out += digits;
}

}  // namespace

// Zero padding is not required, and the two-digit year window does not apply: "24-3-7" is the year
// 24.
std::optional<CivilDate> ParseStoredDate(std::string_view text) {
  auto parts = SplitNumbers(text, '-');
  if (!parts || parts->size() != 3) return std::nullopt;
  CivilDate d{(*parts)[0].value, (*parts)[1].value, (*parts)[2].value};
  return ValidDate(d) ? std::optional(d) : std::nullopt;
}

// All three parts are required here, unlike in ParseTime.
std::optional<ClockTime> ParseStoredTime(std::string_view text) {
  auto parts = SplitNumbers(text, ':');
  if (!parts || parts->size() != 3) return std::nullopt;
  ClockTime t{(*parts)[0].value, (*parts)[1].value, (*parts)[2].value};
  return ValidTime(t) ? std::optional(t) : std::nullopt;
}

namespace {
// Only the first number's width varies, four for a year and two for an hour: 2024, 3, 7 gives
// "2024-03-07".
std::string JoinThree(int a, std::size_t widthA, int b, int c, char separator) {
  std::string out;
  AppendNumber(out, a, widthA);
  out += separator;
  AppendNumber(out, b, 2);
  out += separator;
  AppendNumber(out, c, 2);
  return out;
}
}  // namespace

std::string StoredDate(const CivilDate& d) { return JoinThree(d.year, 4, d.month, d.day, '-'); }

std::string StoredTime(const ClockTime& t) { return JoinThree(t.hour, 2, t.minute, t.second, ':'); }

std::string FormatDate(const FormatSettings& fs, const CivilDate& d) {
  std::string out;
  for (const Token& t : Tokenize(fs.ShortDateFormat)) {
    switch (t.letter) {
      // A '/' in the format stands for the user's separator; other literals are copied as they
      // are.
      case 0: out += t.literal == '/' ? fs.DateSeparator : t.literal; break;
      case 'd': AppendNumber(out, d.day, t.length >= 2 ? 2 : 1); break;
      case 'm': AppendNumber(out, d.month, t.length >= 2 ? 2 : 1); break;
      // Always four digits, also where the format has "yy": a two-digit
      // year read back could land in another century.
      case 'y': AppendNumber(out, d.year, 4); break;
      // Letters without a meaning here come out as text, in lower case.
      default: out.append(t.length, t.letter); break;
    }
  }
  return out;
}

std::string FormatTime(const FormatSettings& fs, const ClockTime& time) {
  std::string out;
  // Settles what 'm' means: minutes once an hour has been printed, as in "hh:mm", otherwise plain
  // text. 'n' means minutes anywhere.
  bool afterHour = false;
  for (const Token& t : Tokenize(fs.LongTimeFormat)) {
    const std::size_t width = t.length >= 2 ? 2 : 1;
    switch (t.letter) {
      case 0: out += t.literal == ':' ? fs.TimeSeparator : t.literal; break;
      case 'h': AppendNumber(out, time.hour, width); afterHour = true; break;
      case 'n': AppendNumber(out, time.minute, width); break;
      case 'm':
        if (afterHour) AppendNumber(out, time.minute, width);
        else out.append(t.length, 'm');
        break;
      case 's': AppendNumber(out, time.second, width); break;
      default: out.append(t.length, t.letter); break;
    }
  }
  return out;
}

std::optional<CivilDate> ParseDate(const FormatSettings& fs, std::string_view text) {
  // The order of day, month and year as the short date format gives them.
  std::string order;
  // Only the first run of each letter counts, so "dd.MM.yyyy" yields "dmy".
  for (const Token& t : Tokenize(fs.ShortDateFormat)) {
    if ((t.letter == 'd' || t.letter == 'm' || t.letter == 'y') && order.find(t.letter) == std::string::npos)
      order += t.letter;
  }
  // A format lacking day, month or year cannot give an order, so year, month, day is assumed. From
  // here on order holds all three letters, which the erase below relies on.
  if (order.size() != 3) order = "ymd";
  auto parts = SplitNumbers(Trim(text), fs.DateSeparator);
  if (!parts || parts->size() < 2 || parts->size() > 3) return std::nullopt;
  if (parts->size() == 2) order.erase(order.find('y'), 1);  // day and month of this year
  // The current year remains when only two parts were typed, so 29 February without a year is
  // accepted only in a leap year.
  CivilDate d{CurrentYear(), 0, 0};
  for (std::size_t i = 0; i < order.size(); ++i) {
    const NumberPart& p = (*parts)[i];
    switch (order[i]) {
      case 'd': d.day = p.value; break;
      case 'm': d.month = p.value; break;
      case 'y': d.year = FullYear(p); break;
    }
  }
  return ValidDate(d) ? std::optional(d) : std::nullopt;
}

// Minutes and seconds may be left out and stay zero: with ':' as separator, "9:30" is 09:30:00.
// SplitNumbers returns at least one part on success, so the hour can be read unconditionally.
std::optional<ClockTime> ParseTime(const FormatSettings& fs, std::string_view text) {
  auto parts = SplitNumbers(Trim(text), fs.TimeSeparator);
  if (!parts || parts->size() > 3) return std::nullopt;
  ClockTime t;
  t.hour = (*parts)[0].value;
  if (parts->size() > 1) t.minute = (*parts)[1].value;
  if (parts->size() > 2) t.second = (*parts)[2].value;
  return ValidTime(t) ? std::optional(t) : std::nullopt;
}

}  // namespace data
