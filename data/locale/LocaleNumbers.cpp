/*
 * Shows numbers through two ICU formatters and reads typed ones back into "C" text. Formatting
 * needs only the formatters; the first read, or the first question about a separator or digit,
 * fills the symbols behind a once_flag. ReadNumber scans the text once, building the "C" form
 * while it notes the sizes of the digit groups, and judges those sizes at the end, when it is
 * known which group was last.
 */
#include "data/locale/LocaleNumbers.h"

#include <unicode/decimfmt.h>
#include <unicode/uchar.h>

#include <cctype>
#include <cmath>
#include <memory>
#include <vector>

#include "data/locale/LocaleDates.h"

namespace data {
namespace {

using namespace icu::number;

char32_t FirstCodePoint(const icu::UnicodeString& s, char32_t otherwise) {
  return s.isEmpty() ? otherwise : static_cast<char32_t>(s.char32At(0));
}

bool IsSpace(char32_t c) { return c == U' ' || u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR; }

}  // namespace

// The formatter's default rounding would cut reals to six decimals, hence the unlimited precision.
// plain_ is made from grouped_, so it must stay declared after it.
LocaleNumbers::LocaleNumbers(const icu::Locale& locale)
    : locale_(locale),
      grouped_(NumberFormatter::withLocale(locale).precision(Precision::unlimited())),
      plain_(grouped_.grouping(UNUM_GROUPING_OFF)) {}

const LocaleNumbers::Symbols& LocaleNumbers::LocaleSymbols() const {
  std::call_once(symbolsRead_, [this] {
    UErrorCode status = U_ZERO_ERROR;
    const icu::DecimalFormatSymbols symbols(locale_, status);
    // On failure the defaults of Symbols remain: ".", "," and groups of three.
    if (U_FAILURE(status)) return;
    Symbols& s = symbols_;
    s.decimal = FirstCodePoint(symbols.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol), U'.');
    s.grouping = FirstCodePoint(symbols.getSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol), U',');
    s.minus = FirstCodePoint(symbols.getSymbol(icu::DecimalFormatSymbols::kMinusSignSymbol), U'-');
    s.plus = FirstCodePoint(symbols.getSymbol(icu::DecimalFormatSymbols::kPlusSignSymbol), U'+');
    s.zero = FirstCodePoint(symbols.getSymbol(icu::DecimalFormatSymbols::kZeroDigitSymbol), U'0');
    // Normalised because it is compared with input that has been normalised too.
    s.exponent = NormalizedInput(Utf8(symbols.getSymbol(icu::DecimalFormatSymbols::kExponentialSymbol)));
    const std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createInstance(locale_, status));
    if (const auto* decimal = dynamic_cast<const icu::DecimalFormat*>(format.get())) {
      // A size of zero means none was given: the primary size then counts as 3 and the secondary
      // as the primary. Indian grouping gives 3 and 2.
      s.groupSize = decimal->getGroupingSize() > 0 ? decimal->getGroupingSize() : 3;
      s.secondaryGroupSize =
          decimal->getSecondaryGroupingSize() > 0 ? decimal->getSecondaryGroupingSize() : s.groupSize;
    }
  });
  return symbols_;
}

std::string LocaleNumbers::FormatInteger(std::int64_t value) const {
  UErrorCode status = U_ZERO_ERROR;
  const auto formatted = plain_.formatInt(value, status);
  return U_SUCCESS(status) ? Utf8(formatted.toString(status)) : std::to_string(value);
}

std::string LocaleNumbers::FormatReal(double value, bool grouped) const {
  UErrorCode status = U_ZERO_ERROR;
  // Very large and very small magnitudes in scientific notation, as "%g"
  // would write them, instead of hundreds of zeros.
  const double magnitude = std::fabs(value);
  // Zero is excluded by name, as it would otherwise pass for a very small magnitude.
  const bool scientific = magnitude != 0 && (magnitude >= 1e15 || magnitude < 1e-5);
  const LocalizedNumberFormatter& base = grouped ? grouped_ : plain_;
  const auto formatted =
      scientific ? base.notation(Notation::scientific()).formatDouble(value, status) : base.formatDouble(value, status);
  return U_SUCCESS(status) ? Utf8(formatted.toString(status)) : std::string();
}

bool LocaleNumbers::IsLocaleDigit(char32_t c) const {
  const char32_t zero = LocaleSymbols().zero;
  // The ten digits of a script are consecutive code points, so the zero is enough to find them.
  return c >= zero && c <= zero + 9;
}

std::optional<std::string> LocaleNumbers::ReadNumber(std::string_view text, bool integer) const {
  const Symbols& symbols = LocaleSymbols();
  icu::UnicodeString input = NormalizedInput(text);
  input.trim();
  std::string out;
  bool point = false, exponent = false;
  // Digits since the last grouping separator, and the group sizes seen.
  std::int32_t run = 0;
  std::vector<std::int32_t> groups;
  bool grouped = false;
  // NormalizedInput has made every space U+0020, so a locale that groups by a no-break space would
  // not match by plain equality.
  const bool spaceGroups = IsSpace(symbols.grouping);
  for (int32_t i = 0; i < input.length();) {
    const auto c = static_cast<char32_t>(input.char32At(i));
    const int32_t next = input.moveIndex32(i, 1);
    const int digit = u_charDigitValue(static_cast<UChar32>(c));
    // A sign may open the number or its exponent. After a sign neither holds, so "--5" is refused.
    const bool atStart = out.empty() || out.back() == 'e';
    if (u_isdigit(static_cast<UChar32>(c)) && digit >= 0) {
      out += static_cast<char>('0' + digit);
      // Only digits of the whole part count towards groups.
      if (!point && !exponent) ++run;
    } else if (atStart && (c == U'-' || c == symbols.minus || c == U'\u2212')) {
      out += '-';
    } else if (atStart && (c == U'+' || c == symbols.plus)) {
      out += '+';
    } else if (!integer && !point && !exponent && c == symbols.decimal) {
      out += '.';
      point = true;
    } else if (!point && !exponent && run > 0 && (c == symbols.grouping || (spaceGroups && IsSpace(c)))) {
      groups.push_back(run);
      run = 0;
      grouped = true;
    } else if (!integer && !exponent && !out.empty() && std::isdigit(static_cast<unsigned char>(out.back())) &&
               (c == U'e' || c == U'E' ||
                (!symbols.exponent.isEmpty() && input.compare(i, symbols.exponent.length(), symbols.exponent) == 0))) {
      out += 'e';
      exponent = true;
      if (c != U'e' && c != U'E') {
        // The locale's symbol can be longer than one character, so all of it is skipped here
        // instead of moving to next.
        i += symbols.exponent.length();
        continue;
      }
    } else {
      return std::nullopt;
    }
    i = next;
  }
  if (grouped) {
    // The groups after the first: the last of the locale's primary size,
    // the ones before it of the secondary size (2 in Indian grouping).
    if (run != symbols.groupSize) return std::nullopt;
    // "12,34,567" has groups 2 and 2 with a run of 3, which fits the Indian sizes. The first group
    // is left to the check below, since it may be shorter but not longer: "1234,567" fails with 4.
    for (std::size_t g = 1; g < groups.size(); ++g)
      if (groups[g] != symbols.secondaryGroupSize) return std::nullopt;
    if (groups.front() > symbols.secondaryGroupSize) return std::nullopt;
  }
  // Empty text, a lone sign and "1e" also arrive here, so callers must still check for a complete
  // number.
  return out;
}

}  // namespace data
