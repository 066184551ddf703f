// Date, time and number formats used to turn field values into text and
// back. The program fills them from the user's locale; tests set them.
#pragma once

#include <optional>
#include <string>

namespace data {

struct FormatSettings {
  // Short date format in the usual letters: d, dd, M, MM, yy, yyyy and the
  // date separator written as '/'. Example: "yyyy/MM/dd" with separator '.'.
  std::string ShortDateFormat = "yyyy/MM/dd";
  char DateSeparator = '.';
  // Long time format: h, hh, n/nn (minutes) or mm after h, s, ss; ':' stands
  // for the time separator.
  std::string LongTimeFormat = "hh:nn:ss";
  char TimeSeparator = ':';
  char DecimalSeparator = ',';

  // The settings in use (process-wide; the program has one thread).
  static FormatSettings& Current();
  // The user's settings from the environment's locale (LC_TIME, LC_NUMERIC);
  // the "C" conventions when it names no usable locale.
  static FormatSettings FromSystemLocale();
  // The settings of a named locale ("hu_HU.UTF-8"; "" is the environment's);
  // nullopt when the system does not have it.
  static std::optional<FormatSettings> FromLocale(const std::string& name);
};

}  // namespace data
