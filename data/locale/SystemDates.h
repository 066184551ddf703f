// Dates and times in the forms the C library writes for a locale (`%x`,
// `%X`: what `date +%x` prints), read back with strptime. The locale's own
// character set is converted to and from UTF-8, so "hu_HU" (ISO-8859-2)
// works as "hu_HU.UTF-8" does.
#pragma once

#include <langinfo.h>

#include <locale.h>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace data {

class SystemDates {
 public:
  // nullopt when the C library does not know the locale.
  static std::optional<SystemDates> Open(const std::string& localeName);
  SystemDates(SystemDates&& other) noexcept;
  SystemDates& operator=(SystemDates&& other) noexcept;
  SystemDates(const SystemDates&) = delete;
  SystemDates& operator=(const SystemDates&) = delete;
  ~SystemDates();

  // strftime with the locale, as UTF-8 ("" when it cannot be converted).
  std::string Write(const char* format, const std::tm& tm) const;
  // strptime with the locale from the start of `text`: the fields read and
  // the UTF-8 text left after them; nullopt when the text does not match.
  struct Read {
    std::tm tm;
    std::string rest;
  };
  std::optional<Read> ReadFrom(const char* format, std::string_view text) const;
  // The locale's date (`%x`) or time (`%X`). Where the format writes the
  // century with the locale's own digits (%OC, Burmese), which strptime
  // cannot read, those digits are read as a plain year.
  std::optional<Read> ReadDate(std::string_view text) const;
  std::optional<Read> ReadTime(std::string_view text) const;
  // The locale's dates count years from the Buddhist era (Thai and Lao:
  // an era year, %Ey, 543 years ahead).
  bool BuddhistEraDates() const;

 private:
  explicit SystemDates(locale_t locale);
  std::string Convert(std::string_view text, bool toLocale) const;
  std::optional<Read> ReadEither(const char* format, nl_item item, std::string_view text) const;

  locale_t locale_;
  std::string codeset_;  // "" for UTF-8: nothing to convert
};

}  // namespace data
