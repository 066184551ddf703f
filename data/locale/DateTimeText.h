// Dates and times as the user reads and types them (by FormatSettings) and
// as the engine stores them ("YYYY-MM-DD", "HH:MM:SS"). These functions are
// the whole of the date and time text: the field kinds call them, and so
// may a fuzzer.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "data/locale/CivilTime.h"
#include "data/locale/FormatSettings.h"

namespace data {

// Stored forms; nullopt when the text is not one.
std::optional<CivilDate> ParseStoredDate(std::string_view text);
std::optional<ClockTime> ParseStoredTime(std::string_view text);
std::string StoredDate(const CivilDate& d);
std::string StoredTime(const ClockTime& t);

// Shown: the locale's short date (its year always with four digits, so a
// date shown and read back is the same date) and its time with seconds.
std::string FormatDate(const FormatSettings& fs, const CivilDate& d);
std::string FormatTime(const FormatSettings& fs, const ClockTime& t);
std::string FormatDateTime(const FormatSettings& fs, const CivilDate& d, const ClockTime& t);

// Typed: the locale's pattern with or without padding and its closing
// literal, the C library's form of the locale (`%x`, `%X`), or ISO 8601
// (yyyy-mm-dd, H:mm[:ss]); surrounding blanks are ignored. A one- or
// two-digit year is 1969 to 2068. A date and time is a date optionally
// followed by a time (00:00:00 when none).
std::optional<CivilDate> ParseDate(const FormatSettings& fs, std::string_view text);
std::optional<ClockTime> ParseTime(const FormatSettings& fs, std::string_view text);
struct DateAndTime {
  CivilDate date;
  ClockTime time;
};
std::optional<DateAndTime> ParseDateTime(const FormatSettings& fs, std::string_view text);

}  // namespace data
