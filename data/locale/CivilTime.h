// A calendar date and a time of day, as fields, without a time zone.
#pragma once

#include <string>

namespace data {

struct CivilDate {
  int year = 0, month = 0, day = 0;
};
struct ClockTime {
  int hour = 0, minute = 0, second = 0;
};

// Years 1 to 9999 of the proleptic Gregorian calendar, as the engine stores
// them; times 00:00:00 to 23:59:59.
bool ValidDate(const CivilDate& d);
bool ValidTime(const ClockTime& t);

// A value read from the start of a text, and the text left after it.
template <typename T>
struct Reading {
  T value;
  std::string rest;
};

}  // namespace data
