// A locale's numbers from ICU (CLDR data): shown with its digits, decimal
// separator and grouping, and read back with the same symbols (read from
// ICU when first needed, as showing numbers needs none of them).
#pragma once

#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace data {

class LocaleNumbers {
 public:
  explicit LocaleNumbers(const icu::Locale& locale);

  // Integers never grouped. Reals `grouped` for the text shown, ungrouped for
  // the text edited, in the fewest digits that read back as the same double.
  std::string FormatInteger(std::int64_t value) const;
  std::string FormatReal(double value, bool grouped) const;
  // The number in the "C" form ("-1234.5", "1e+20"): digits of any script,
  // the locale's signs, decimal separator and exponent symbol, and its
  // grouping separator between groups of the locale's sizes; nullopt for
  // any other text. Integers take no decimal separator and no exponent.
  std::optional<std::string> ReadNumber(std::string_view text, bool integer) const;

  char32_t DecimalSeparator() const { return LocaleSymbols().decimal; }
  // A digit of the locale's own script ("٣" in Arabic) besides 0 to 9.
  bool IsLocaleDigit(char32_t c) const;

 private:
  // What reading a number needs of the locale.
  struct Symbols {
    char32_t decimal = U'.', grouping = U',', minus = U'-', plus = U'+';
    icu::UnicodeString exponent;
    std::int32_t groupSize = 3, secondaryGroupSize = 3;
    char32_t zero = U'0';
  };
  const Symbols& LocaleSymbols() const;

  icu::Locale locale_;
  icu::number::LocalizedNumberFormatter grouped_, plain_;
  mutable std::once_flag symbolsRead_;
  mutable Symbols symbols_;
};

}  // namespace data
