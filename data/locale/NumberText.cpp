/*
 * Joins FormatSettings to its LocaleNumbers: formatting passes straight through, while reading
 * takes ReadNumber's "C" text and settles what that leaves open.
 */
#include "data/locale/NumberText.h"

#include <charconv>
#include <cmath>

#include "data/locale/LocaleText.h"

namespace data {

std::string FormatInteger(const FormatSettings& fs, std::int64_t value) {
  return fs.Text().numbers.FormatInteger(value);
}

std::string FormatReal(const FormatSettings& fs, double value, bool display) {
  return fs.Text().numbers.FormatReal(value, display);
}

std::optional<std::string> ReadInteger(const FormatSettings& fs, std::string_view text) {
  auto plain = fs.Text().numbers.ReadNumber(text, true);
  if (!plain) return std::nullopt;
  // A plus is dropped but a minus kept, so "+5" and "5" give the same text.
  if (!plain->empty() && plain->front() == '+') plain->erase(0, 1);
  const std::string_view digits = std::string_view(*plain).substr(!plain->empty() && plain->front() == '-' ? 1 : 0);
  if (digits.empty()) return std::nullopt;
  return plain;
}

std::optional<double> ParseReal(const FormatSettings& fs, std::string_view text) {
  const auto plain = fs.Text().numbers.ReadNumber(text, false);
  if (!plain || plain->empty()) return std::nullopt;
  std::string_view number(*plain);
  // std::from_chars accepts a leading minus but no plus.
  if (number.front() == '+') number.remove_prefix(1);
  double value = 0;
  auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  // The whole text must be used: for "1e" the conversion stops after the 1. A value beyond
  // double's range fails through ec.
  if (number.empty() || ec != std::errc() || ptr != number.data() + number.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

}  // namespace data
