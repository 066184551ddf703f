/*
 * Reads and writes dates and times with the C library's strftime_l and strptime_l in one opened
 * locale, which the object owns. Text is UTF-8 outside and in the locale's codeset inside, so it
 * passes through Convert in both directions. Reading tries the locale's own format first and, for
 * locales that write the century in alternative digits, tries again with plain digits in both
 * format and text.
 */
#include "data/locale/SystemDates.h"

#include <iconv.h>

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <utility>

namespace data {
namespace {

bool IsUtf8(std::string_view codeset) { return codeset == "UTF-8" || codeset == "utf8"; }

// The whole text converted by iconv; nullopt when a character has no form in
// the target set.
std::optional<std::string> Iconv(const char* to, const char* from, std::string_view text) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  // The conversion is one iconv call, and running out of room counts as failure, so the buffer
  // gets four bytes for each input byte and eight more.
  std::string out(text.size() * 4 + 8, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char* outPtr = out.data();
  std::size_t outLeft = out.size();
  const std::size_t done = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  if (done == static_cast<std::size_t>(-1) || inLeft != 0) return std::nullopt;
  out.resize(out.size() - outLeft);
  return out;
}

// Decimal digits of any script as 0 to 9.
std::string PlainDigits(std::string_view utf8) {
  const icu::UnicodeString text =
      icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  icu::UnicodeString out;
  for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
    const UChar32 c = text.char32At(i);
    const int32_t digit = u_charDigitValue(c);
    out.append(u_isdigit(c) && digit >= 0 ? UChar32(u'0' + digit) : c);
  }
  std::string result;
  out.toUTF8String(result);
  return result;
}

// The format with the alternative-digit conversions as plain ones, the
// century and year written as one four-digit year.
std::string PlainDigitsFormat(std::string pattern) {
  // The pair must go before the single "%O" is stripped, or it would no longer be found:
  // "%OC%Oy-%Om-%Od" becomes "%Y-%Om-%Od" and then "%Y-%m-%d".
  for (std::size_t at = pattern.find("%OC%Oy"); at != std::string::npos; at = pattern.find("%OC%Oy"))
    pattern.replace(at, 6, "%Y");
  for (std::size_t at = pattern.find("%O"); at != std::string::npos; at = pattern.find("%O")) pattern.erase(at + 1, 1);
  return pattern;
}

}  // namespace

std::optional<SystemDates> SystemDates::Open(const std::string& localeName) {
  // LC_CTYPE is needed besides LC_TIME because it decides the codeset. The new object takes over
  // the handle and frees it.
  locale_t locale = newlocale(LC_CTYPE_MASK | LC_TIME_MASK, localeName.c_str(), static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return std::nullopt;
  return SystemDates(locale);
}

SystemDates::SystemDates(locale_t locale) : locale_(locale) {
  const char* codeset = nl_langinfo_l(CODESET, locale_);
  // An empty codeset_ means UTF-8, for which Convert copies the text unchanged.
  if (codeset != nullptr && !IsUtf8(codeset)) codeset_ = codeset;
}

// The source is left with a null handle, so that its destructor does not free the locale a second
// time.
SystemDates::SystemDates(SystemDates&& other) noexcept
    : locale_(std::exchange(other.locale_, static_cast<locale_t>(nullptr))), codeset_(std::move(other.codeset_)) {}

SystemDates& SystemDates::operator=(SystemDates&& other) noexcept {
  // Swapping hands the old locale to the other object, whose destructor frees it.
  std::swap(locale_, other.locale_);
  std::swap(codeset_, other.codeset_);
  return *this;
}

SystemDates::~SystemDates() {
  if (locale_ != static_cast<locale_t>(nullptr)) freelocale(locale_);
}

std::string SystemDates::Convert(std::string_view text, bool toLocale) const {
  if (codeset_.empty()) return std::string(text);
  const auto converted = toLocale ? Iconv(codeset_.c_str(), "UTF-8", text) : Iconv("UTF-8", codeset_.c_str(), text);
  return converted.value_or(std::string());
}

std::string SystemDates::Write(const char* format, const std::tm& tm) const {
  char buffer[256];
  // A result that does not fit gives length 0 and so empty text.
  const std::size_t length = strftime_l(buffer, sizeof buffer, format, &tm, locale_);
  return Convert(std::string_view(buffer, length), false);
}

std::optional<SystemDates::Read> SystemDates::ReadFrom(const char* format, std::string_view text) const {
  const std::string local = Convert(text, true);
  // Empty also means the text could not be converted. strptime_l stops at a NUL, so what follows
  // one would vanish without appearing in the rest.
  if (local.empty() || local.find('\0') != std::string::npos) return std::nullopt;
  // Zeroed, because strptime_l sets only the fields its format names.
  Read read{};
  const char* end = strptime_l(local.c_str(), format, &read.tm, locale_);
  if (end == nullptr) return std::nullopt;
  read.rest = Convert(end, false);
  return read;
}

std::optional<SystemDates::Read> SystemDates::ReadDate(std::string_view text) const {
  return ReadEither("%x", D_FMT, text);
}

std::optional<SystemDates::Read> SystemDates::ReadTime(std::string_view text) const {
  return ReadEither("%X", T_FMT, text);
}

std::optional<SystemDates::Read> SystemDates::ReadEither(const char* format, nl_item item,
                                                         std::string_view text) const {
  if (auto read = ReadFrom(format, text)) return read;
  const std::string pattern = nl_langinfo_l(item, locale_);
  if (pattern.find("%OC") == std::string::npos) return std::nullopt;
  // The rest returned from this second try has its digits already made plain.
  return ReadFrom(PlainDigitsFormat(pattern).c_str(), PlainDigits(text));
}

bool SystemDates::BuddhistEraDates() const {
  const std::string format = nl_langinfo_l(D_FMT, locale_), era = nl_langinfo_l(ERA, locale_);
  // The era table alone is not enough: a locale whose date format does not use the era year keeps
  // Gregorian years. LocaleText chooses ICU's calendar by this answer, so that both sources count
  // years alike.
  const bool eraYear = format.find("%Ey") != std::string::npos || format.find("%EY") != std::string::npos;
  return eraYear && era.find(":-543/") != std::string::npos;
}

}  // namespace data
