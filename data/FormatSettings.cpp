/*
 * Derives the user's date, time and decimal conventions from a system locale. The locale's
 * strftime patterns are translated into format letters plus one separator character, and whatever
 * a pattern does not yield keeps its default. Lookups return separate values; the shared settings
 * object changes only when a caller assigns to it.
 */
#include "FormatSettings.h"

#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <string_view>

namespace data {
namespace {

// Turns a strftime pattern (D_FMT, T_FMT) into our letters: the fields in
// their order joined by `joiner`, and the first literal separator between
// two fields. Fields we do not show (names of days and months, AM/PM) are
// skipped.
struct Converted {
  std::string format;
  // Zero means that none has been found yet; the first one found stays.
  char separator = 0;
};

// The joiner goes only between fields. Setting the flag lets ConvertPattern take the next literal
// as separator, so text before the first field is ignored.
void AddField(Converted& c, bool& pendingSeparator, const char* field, char joiner) {
  if (!c.format.empty()) c.format += joiner;
  c.format += field;
  pendingSeparator = true;
}

// With joiner '/', "%d.%m.%Y" gives the format "dd/MM/yyyy" and the separator '.'. The format
// keeps the neutral joiner because FormatDate and FormatTime put the separator in its place.
Converted ConvertPattern(std::string_view pattern, char joiner) {
  Converted c;
  bool afterField = false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char ch = pattern[i];
    if (ch != '%') {
      if (afterField && c.separator == 0 && !std::isspace(static_cast<unsigned char>(ch))) c.separator = ch;
      continue;
    }
    // A lone '%' at the end of the pattern has no conversion letter.
    if (++i >= pattern.size()) break;
    char conv = pattern[i];
    // E and O only modify the conversion that follows, so "%Ey" is handled as "%y".
    if ((conv == 'E' || conv == 'O') && i + 1 < pattern.size()) conv = pattern[++i];
    switch (conv) {
      case 'Y': AddField(c, afterField, "yyyy", joiner); break;
      case 'y': AddField(c, afterField, "yy", joiner); break;
      case 'm': AddField(c, afterField, "MM", joiner); break;
      case 'd': AddField(c, afterField, "dd", joiner); break;
      case 'e': AddField(c, afterField, "d", joiner); break;
      case 'D':
        AddField(c, afterField, "MM/dd/yy", joiner);
        if (c.separator == 0) c.separator = '/';
        break;
      // The format has '/' although the separator is '-', since '/' is the character that
      // FormatDate replaces.
      case 'F':
        AddField(c, afterField, "yyyy/MM/dd", joiner);
        if (c.separator == 0) c.separator = '-';
        break;
      // The 12-hour forms map to the same letters as the 24-hour ones: AM/PM is not shown, so the
      // hour has to be unambiguous by itself.
      case 'H': case 'I': AddField(c, afterField, "hh", joiner); break;
      case 'k': case 'l': AddField(c, afterField, "h", joiner); break;
      // Minutes are written "nn", which FormatTime reads as minutes in any position, while "mm"
      // depends on a preceding hour.
      case 'M': AddField(c, afterField, "nn", joiner); break;
      case 'S': AddField(c, afterField, "ss", joiner); break;
      case 'T':
        AddField(c, afterField, "hh:nn:ss", joiner);
        if (c.separator == 0) c.separator = ':';
        break;
      case 'R':
        AddField(c, afterField, "hh:nn", joiner);
        if (c.separator == 0) c.separator = ':';
        break;
      default: break;
    }
  }
  return c;
}

}  // namespace

// One object for the whole process, created on first use. It is returned by reference, so a change
// shows in the next number that NumberField prints or reads.
FormatSettings& FormatSettings::Current() {
  static FormatSettings settings;
  return settings;
}

// Returns nullopt when the system does not know the locale. An empty name selects the one set in
// the environment.
std::optional<FormatSettings> FormatSettings::FromLocale(const std::string& name) {
  locale_t locale = newlocale(LC_ALL_MASK, name.c_str(), static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return std::nullopt;
  FormatSettings fs;
  const Converted date = ConvertPattern(nl_langinfo_l(D_FMT, locale), '/');
  if (!date.format.empty()) fs.ShortDateFormat = date.format;
  if (date.separator != 0) fs.DateSeparator = date.separator;
  const Converted time = ConvertPattern(nl_langinfo_l(T_FMT, locale), ':');
  // A pattern made only of skipped conversions, such as "%r", gives an empty format, and the
  // default stays.
  if (!time.format.empty()) fs.LongTimeFormat = time.format;
  if (time.separator != 0) fs.TimeSeparator = time.separator;
  const char* radix = nl_langinfo_l(RADIXCHAR, locale);
  if (radix != nullptr && radix[0] != 0) fs.DecimalSeparator = radix[0];
  // The strings from nl_langinfo_l belong to the locale, so it is freed only after everything
  // needed has been copied.
  freelocale(locale);
  return fs;
}

// Falls back to the "C" locale when the environment names an unknown one, and to the built-in
// defaults if that fails too.
FormatSettings FormatSettings::FromSystemLocale() {
  if (auto fs = FromLocale("")) return *fs;
  if (auto fs = FromLocale("C")) return *fs;
  return FormatSettings();
}

}  // namespace data
