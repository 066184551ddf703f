// Numbers as the user reads and types them, by FormatSettings: the locale's
// digits, decimal separator and grouping. The field kinds call these, and
// so may a fuzzer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "data/locale/FormatSettings.h"

namespace data {

// The locale's digits, never grouped: an integer reads the same shown and edited.
std::string FormatInteger(const FormatSettings& fs, std::int64_t value);
// The fewest digits that read back as the same double.
std::string FormatReal(const FormatSettings& fs, double value, bool display);

// An optional sign and digits (grouped or not), as "C" text ("-1234");
// nullopt for anything else. The range is the caller's to check.
std::optional<std::string> ReadInteger(const FormatSettings& fs, std::string_view text);
// A finite number with the locale's decimal separator, grouping and
// exponent; nullopt for anything else.
std::optional<double> ParseReal(const FormatSettings& fs, std::string_view text);

}  // namespace data
