// Unicode case folding (ICU, default folding), used both by the SQL function
// events_fold and by the engine when it folds search texts itself, so the two
// always agree.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine::text {

inline constexpr const char* kFoldFunction = "events_fold";

// Folded UTF-8; malformed input bytes become U+FFFD.
std::string foldCase(std::string_view utf8);

// Number of code points (what SQL substr() counts).
std::size_t codePointCount(std::string_view utf8);

// The smallest text above every text that begins with `prefix`, in code
// point (= UTF-8 byte) order: the prefix with its last code point raised by
// one. None when no such bound exists.
std::optional<std::string> prefixUpperBound(std::string_view prefix);

}  // namespace engine::text
