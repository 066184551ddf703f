// Dates and times as the user writes them (by FormatSettings) and as the
// engine stores them ("YYYY-MM-DD", "HH:MM:SS").
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "FormatSettings.h"

namespace data {

struct CivilDate {
  int year = 0, month = 0, day = 0;
};
struct ClockTime {
  int hour = 0, minute = 0, second = 0;
};

// Stored forms; nullopt when the text is not one.
std::optional<CivilDate> ParseStoredDate(std::string_view text);
std::optional<ClockTime> ParseStoredTime(std::string_view text);
std::string StoredDate(const CivilDate& d);
std::string StoredTime(const ClockTime& t);

// User forms, by the short date format and the long time format. Years are
// shown with four digits whatever the format says, so that a shown date
// reads back unchanged; a typed two-digit year is 1969-1999 for 69-99 and
// 2000-2068 for 00-68.
std::string FormatDate(const FormatSettings& fs, const CivilDate& d);
std::string FormatTime(const FormatSettings& fs, const ClockTime& t);
std::optional<CivilDate> ParseDate(const FormatSettings& fs, std::string_view text);
std::optional<ClockTime> ParseTime(const FormatSettings& fs, std::string_view text);

}  // namespace data
