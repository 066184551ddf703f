// Text of the date, time and date-and-time kinds, by FormatSettings.
#include "data/base/Errors.h"
#include "data/fields/FieldKinds.h"
#include "data/locale/DateTimeText.h"

namespace data::fields {
namespace {

const FormatSettings& Settings() { return FormatSettings::Current(); }

// "YYYY-MM-DD HH:MM:SS" split at its blank.
std::pair<std::string_view, std::string_view> SplitStamp(std::string_view stamp) {
  const auto blank = stamp.find(' ');
  // Without a blank, the whole stamp is the date and the time is empty. Both parts are views into
  // `stamp`, so its text must outlive them.
  if (blank == std::string_view::npos) return {stamp, {}};
  return {stamp.substr(0, blank), stamp.substr(blank + 1)};
}

}  // namespace

std::string DateField::TextOf(const engine::Value& v, bool) const {
  if (!v.isText()) return PlainText(v);
  const auto date = ParseStoredDate(v.asText());
  // A text that is no valid stored date, such as "2023-02-30", is shown unchanged, so the user
  // still sees what the record holds.
  return date ? FormatDate(Settings(), *date) : v.asText();
}

engine::Value DateField::Convert(const std::string& text) const {
  const auto date = ParseDate(Settings(), text);
  if (!date) raise(EConvertError(Format("'%s' is not a valid date", text.c_str())));
  // Input is read by the current settings but stored in one fixed form, so ParseStoredDate can
  // read it back after the settings change.
  return engine::Value::text(StoredDate(*date));
}

std::string TimeField::TextOf(const engine::Value& v, bool) const {
  if (!v.isText()) return PlainText(v);
  const auto time = ParseStoredTime(v.asText());
  return time ? FormatTime(Settings(), *time) : v.asText();
}

engine::Value TimeField::Convert(const std::string& text) const {
  const auto time = ParseTime(Settings(), text);
  if (!time) raise(EConvertError(Format("'%s' is not a valid time", text.c_str())));
  return engine::Value::text(StoredTime(*time));
}

std::string DateTimeField::TextOf(const engine::Value& v, bool) const {
  if (!v.isText()) return PlainText(v);
  const auto [datePart, timePart] = SplitStamp(v.asText());
  const auto date = ParseStoredDate(datePart);
  // ParseStoredTime needs three numbers and would refuse an empty part, so a stamp with a date
  // alone is given midnight here.
  const auto time = ParseStoredTime(timePart.empty() ? "00:00:00" : timePart);
  if (!date || !time) return v.asText();
  return FormatDateTime(Settings(), *date, *time);
}

engine::Value DateTimeField::Convert(const std::string& text) const {
  // A date typed without a time is accepted too: ParseDateTime fills in 00:00:00, and that is what
  // gets stored.
  const auto stamp = ParseDateTime(Settings(), text);
  if (!stamp) raise(EConvertError(Format("'%s' is not a valid date and time", text.c_str())));
  return engine::Value::text(StoredDate(stamp->date) + " " + StoredTime(stamp->time));
}

}  // namespace data::fields
